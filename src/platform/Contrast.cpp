#include "platform/Contrast.h"

#include <cmath>
#include <QPainter>
#include <QPalette>
#include <QStyleOption>

namespace tamisko::contrast {
namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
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
}

} // namespace tamisko::contrast
