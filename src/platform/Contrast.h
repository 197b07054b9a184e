#pragma once

#include <initializer_list>
#include <QColor>
#include <QProxyStyle>

class QPainter;
class QPalette;
class QRect;

// How well one colour stands out from another, as accessibility guidelines measure it:
// the relative luminance of sRGB colours and the ratio (L1 + 0.05) / (L2 + 0.05), from 1
// (the same) to 21 (black on white). Text wants 4.5, focus indicators and graphics 3.
namespace tamisko::contrast {

inline constexpr double kText = 4.5;
inline constexpr double kGraphics = 3.0;

double relativeLuminance(const QColor& colour);
double ratio(const QColor& first, const QColor& second);

// The first candidate that reaches `minimum` against the background; when none does,
// black or white, whichever stands out more.
QColor readableOn(const QColor& background, std::initializer_list<QColor> candidates,
                  double minimum);

// A dark palette: its window is darker than its text.
bool isDark(const QPalette& palette);

// The colour of a keyboard focus frame on that background: the palette's highlight when
// it stands out enough, else its text colour, else black or white.
QColor focusFrameColour(const QPalette& palette, const QColor& background);

// A focus frame two pixels wide just inside `rect`, visible on any palette.
void drawFocusFrame(QPainter& painter, const QRect& rect, const QPalette& palette,
                    const QColor& background);

// The colour of a focus outline that stands out from the window around a control and from
// the control's own face: the highlight when it does, else a text colour, else black or
// white.
QColor focusOutlineColour(const QPalette& palette, QPalette::ColorRole face);

// The application's style with focus frames that reach 3:1 against their background
// (the usual ones are faint lines of a translucent highlight). Edits, combo and spin boxes
// keep the style's own outline in the highlight colour where that reaches 3:1, and get a
// frame of a colour that does where it does not (a dark highlight on a dark palette); a
// focused button gets a frame two pixels wide, unlike a default one. The edges of enabled
// fields (line edits, combo and spin boxes), tick boxes and options are redrawn at 3:1
// against the window. Widgets with a style of their own derive it from this one.
class FocusFrameStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;
    // On the style the application was given (not on this proxy of it).
    FocusFrameStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

} // namespace tamisko::contrast
