#include "platform/Contrast.h"

#include <cmath>
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyleOption>

namespace tamisko::contrast {
namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The name of the application's style, also when it is one of our proxies.
QString applicationStyleKey()
{
    const QStyle* style = QApplication::style();
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(style))
        style = proxy->baseStyle();
    return style->name();
}

// Draws a focus outline two pixels wide over the style's own.
void drawOutline(QPainter& painter, const QStyleOption& option, const QColor& outline)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outline, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
    painter.restore();
}

// Over the style's own outline where that one, in the highlight colour, would not stand
// out.
void outlineWhereNeeded(QPainter& painter, const QStyleOption& option, QPalette::ColorRole face)
{
    const QColor outline = focusOutlineColour(option.palette, face);
    if (outline != option.palette.color(QPalette::Highlight))
        drawOutline(painter, option, outline);
}

// The edge of a field, tick box or option: the window's colour moved towards its text
// until it stands out clearly, so that it stays a quiet grey rather than the text's full
// colour.
QColor edgeColour(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window).toRgb();
    const QColor text = palette.color(QPalette::WindowText).toRgb();
    for (int percent = 30; percent < 100; percent += 5) {
        const auto towards = [percent](float from, float to) {
            return from + (to - from) * percent / 100.0f;
        };
        const QColor mixed = QColor::fromRgbF(towards(window.redF(), text.redF()),
                                              towards(window.greenF(), text.greenF()),
                                              towards(window.blueF(), text.blueF()));
        // A margin above 3:1 for the edge pixels that antialiasing lightens.
        if (ratio(mixed, window) >= kGraphics + 1)
            return mixed;
    }
    return readableOn(window, {text}, kGraphics);
}

void outlineIndicator(QPainter& painter, const QStyleOption& option, bool round)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, round);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(edgeColour(option.palette), 1));
    const QRectF edge = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (round)
        painter.drawEllipse(edge);
    else
        painter.drawRect(edge);
    painter.restore();
}

// The style's rounded outline of a field around `rect`, drawn again in the edge colour.
void drawFieldEdge(QPainter& painter, const QRect& rect, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // On the pixel centres, as the style's own outline.
    painter.translate(0.5, 0.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(edgeColour(palette), 1));
    painter.drawRoundedRect(rect.adjusted(0, 0, -1, -1), 2, 2);
    painter.restore();
}

} // namespace

double relativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double ratio(const QColor& first, const QColor& second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableOn(const QColor& background, std::initializer_list<QColor> candidates,
                  double minimum)
{
    for (const QColor& candidate : candidates) {
        if (candidate.isValid() && ratio(candidate, background) >= minimum)
            return candidate;
    }
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ratio(black, background) >= ratio(white, background) ? black : white;
}

bool isDark(const QPalette& palette)
{
    return relativeLuminance(palette.color(QPalette::Window)) <
           relativeLuminance(palette.color(QPalette::WindowText));
}

QColor focusFrameColour(const QPalette& palette, const QColor& background)
{
    const QColor behind = background.isValid() ? background : palette.color(QPalette::Window);
    return readableOn(behind,
                      {palette.color(QPalette::Highlight), palette.color(QPalette::ButtonText),
                       palette.color(QPalette::WindowText)},
                      kGraphics);
}

QColor focusOutlineColour(const QPalette& palette, QPalette::ColorRole face)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor inside = palette.color(face);
    for (const QPalette::ColorRole role :
         {QPalette::Highlight, QPalette::ButtonText, QPalette::WindowText}) {
        const QColor candidate = palette.color(role);
        if (ratio(candidate, window) >= kGraphics && ratio(candidate, inside) >= kGraphics)
            return candidate;
    }
    return readableOn(window, {}, kGraphics);
}

void drawFocusFrame(QPainter& painter, const QRect& rect, const QPalette& palette,
                    const QColor& background)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // Two pixels: a single one is easily lost beside a cell's or button's own edge.
    painter.setPen(QPen(focusFrameColour(palette, background), 2, Qt::SolidLine, Qt::SquareCap,
                        Qt::MiterJoin));
    painter.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
    painter.restore();
}

FocusFrameStyle::FocusFrameStyle() : QProxyStyle(applicationStyleKey()) {}

void FocusFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const
{
    if (element == PE_FrameFocusRect) {
        // As the usual style: only once the keyboard has moved the focus.
        if (!(option->state & State_KeyboardFocusChange))
            return;
        const auto* const frame = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        drawFocusFrame(*painter, option->rect, option->palette,
                       frame ? frame->backgroundColor : QColor());
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // As the usual style: an edit shows its focus always, a button once the keyboard
    // has moved it.
    const QStyle::State state = option->state;
    if (element == PE_FrameLineEdit && (state & State_HasFocus))
        outlineWhereNeeded(*painter, *option, QPalette::Base);
    // The usual edge of a field is a shade of the window, lost on it; a disabled one may
    // stay faint.
    else if (element == PE_FrameLineEdit && (state & State_Enabled))
        drawFieldEdge(*painter, option->rect, option->palette);
    // Always: the usual outline of a focused button is the one a default button has
    // anyway, so the focus moving onto the default button would show no change.
    else if (element == PE_PanelButtonCommand && (state & State_HasFocus) &&
             (state & State_KeyboardFocusChange))
        drawOutline(*painter, *option, focusOutlineColour(option->palette, QPalette::Button));
    // The usual outline of a tick box or option is a shade of the window, lost on it.
    else if (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton)
        outlineIndicator(*painter, *option, element == PE_IndicatorRadioButton);
}

void FocusFrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const QStyle::State state = option->state;
    if (state & State_HasFocus) {
        if (control == CC_SpinBox)
            outlineWhereNeeded(*painter, *option, QPalette::Base);
        else if (control == CC_ComboBox)
            outlineWhereNeeded(*painter, *option, QPalette::Button);
    }
    // The edges of fields without the focus, as for line edits.
    if (!(state & State_Enabled))
        return;
    if (const auto* const spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        spin && spin->frame && !(state & State_HasFocus)) {
        // The style draws it a pixel in from the top and the bottom.
        drawFieldEdge(*painter, option->rect.adjusted(0, 1, 0, -1), option->palette);
    } else if (const auto* const combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
               combo && combo->frame) {
        // An editable one shows its focus as an edit, the other as a button.
        const bool focusShown =
            (state & State_HasFocus) && (combo->editable || (state & State_KeyboardFocusChange));
        if (!focusShown)
            drawFieldEdge(*painter, option->rect, option->palette);
    }
}

} // namespace tamisko::contrast
