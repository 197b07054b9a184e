#include "widgets/LinkLabel.h"

#include "platform/Contrast.h"
#include "widgets/UrlOpener.h"

#include <QAccessibleWidget>
#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace tamisko {
namespace {

const QString kPress = QAccessibleActionInterface::pressAction();

// A link label as a screen reader sees it: a link that can be pressed.
class LinkLabelAccessible final : public QAccessibleWidget
{
public:
    explicit LinkLabelAccessible(LinkLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {}

    LinkLabel* label() const { return static_cast<LinkLabel*>(widget()); }

    QAccessible::Role role() const override
    {
        return label()->isLink() ? QAccessible::Link : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = label()->isLink();
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && label()->accessibleName().isEmpty())
            return label()->text();
        if (t == QAccessible::Description && label()->accessibleDescription().isEmpty())
            return label()->target().toDisplayString();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (label()->isLink())
            names.prepend(kPress);
        return names;
    }
    void doAction(const QString& action) override
    {
        if (action == kPress)
            label()->open();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* linkLabelFactory(const QString&, QObject* object)
{
    if (auto* const label = qobject_cast<LinkLabel*>(object))
        return new LinkLabelAccessible(label);
    return nullptr;
}

} // namespace

LinkLabel::LinkLabel(QWidget* parent) : LinkLabel(QString(), parent) {}

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(linkLabelFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    QFont arial = font();
    arial.setFamily(QStringLiteral("Arial"));
    setFont(arial);
}

void LinkLabel::setTextStyle(TextStyle style)
{
    if (style == textStyle_)
        return;
    textStyle_ = style;
    update();
}

void LinkLabel::setAngle(int degrees)
{
    if (degrees == angle_)
        return;
    angle_ = degrees;
    update();
}

void LinkLabel::setMode(Mode mode, bool on)
{
    const Mode next = on ? mode : (mode_ == mode ? Mode::Plain : mode_);
    if (next == mode_)
        return;
    const bool wasLink = isLink(mode_);
    mode_ = next;
    if (wasLink != isLink(mode_))
        showLinkLook(isLink(mode_));

    const QLocale locale;
    if (mode_ == Mode::Date)
        setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    else if (mode_ == Mode::DateTime)
        setText(locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
}

void LinkLabel::showLinkLook(bool on)
{
    QPalette pal = palette();
    QFont f = font();
    if (on) {
        plainColour_ = pal.color(QPalette::WindowText);
        plainUnderline_ = f.underline();
        pal.setColor(QPalette::WindowText, Qt::blue);
        f.setUnderline(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        pal.setColor(QPalette::WindowText, plainColour_);
        f.setUnderline(plainUnderline_);
        unsetCursor();
        setFocusPolicy(Qt::NoFocus);
    }
    setPalette(pal);
    setFont(f);
}

QUrl LinkLabel::target() const
{
    if (!isLink(mode_))
        return {};
    if (!linkTarget_.isEmpty())
        return linkTarget_;
    if (mode_ == Mode::EmailUrl)
        return QUrl(QStringLiteral("mailto:") + text());
    return QUrl::fromUserInput(text());
}

void LinkLabel::open()
{
    if (isLink(mode_))
        openUrl(target());
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    open();
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       event->key() == Qt::Key_Space;
    if (isLink(mode_) && press && event->modifiers() == Qt::NoModifier) {
        open();
        return;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    update();
}

void LinkLabel::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}

void LinkLabel::paintEvent(QPaintEvent*)
{
    // The background, unless transparent, is filled by the widget itself
    // (autoFillBackground).
    QPainter painter(this);
    painter.setFont(font());
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    if (textStyle_ != tsNone) {
        const bool raised = textStyle_ == tsRaised;
        drawText(painter, QPoint(1, 1), raised ? shadow : highlight);
        drawText(painter, QPoint(-1, -1), raised ? highlight : shadow);
    }
    QColor face = isEnabled() ? palette().color(QPalette::WindowText)
                              : palette().color(QPalette::Disabled, QPalette::WindowText);
    // A link's blue is lost on a dark background: then the palette's own link colour, or a
    // light blue, whichever reads.
    if (isLink(mode_) && isEnabled())
        face = contrast::readableOn(
            palette().color(backgroundRole()),
            {face, palette().color(QPalette::Link), QColor(0x8c, 0xb4, 0xff)}, contrast::kText);
    drawText(painter, QPoint(0, 0), face);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void LinkLabel::drawText(QPainter& painter, QPoint offset, const QColor& colour) const
{
    int flags = (buddy() ? Qt::TextShowMnemonic : 0);
    painter.save();
    painter.setPen(colour);
    const QRect area = contentsRect();
    if (angle_ == 0) {
        flags |= static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
        painter.drawText(area.translated(offset), flags, text());
    } else {
        // Rotated about the centre, so that text that fits stays inside the label.
        painter.translate(QRectF(area).center());
        painter.rotate(-angle_);
        QRect box = painter.fontMetrics().boundingRect(QRect(), flags, text());
        box.moveCenter(QPoint(0, 0));
        painter.drawText(box.translated(offset), flags | Qt::AlignCenter, text());
    }
    painter.restore();
}

} // namespace tamisko
