#pragma once

#include <QLineEdit>

namespace tamisko {

// A single-line edit for passwords: every character shown as "*". Any character is
// accepted: the modern form takes the password's UTF-8; the dialogs refuse what the old
// form cannot use when it is chosen.
class PasswordEdit final : public QLineEdit
{
    Q_OBJECT

public:
    explicit PasswordEdit(QWidget* parent = nullptr);
};

// Positions of a form laid out at designPpi, on the screen's resolution.
int scaledToScreen(int designValue, int designPpi, const QWidget& widget);

} // namespace tamisko
