#include "app/PasswordEdit.h"

#include "platform/Contrast.h"

namespace tamisko {
namespace {

// With the application's focus outline, as every other edit.
class AsteriskStyle final : public contrast::FocusFrameStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return FocusFrameStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

PasswordEdit::PasswordEdit(QWidget* parent) : QLineEdit(parent)
{
    auto* style = new AsteriskStyle;
    style->setParent(this);
    setStyle(style);
    setEchoMode(QLineEdit::Password);
}

int scaledToScreen(int designValue, int designPpi, const QWidget& widget)
{
    return qRound(static_cast<double>(designValue) * widget.logicalDpiY() / designPpi);
}

} // namespace tamisko
