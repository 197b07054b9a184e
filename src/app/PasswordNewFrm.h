#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tamisko {

class PasswordEdit;

// Sets, changes or removes the document password: two entries that must match and, unless
// empty, be at least MinLength characters long.
class PasswordNewForm final : public QDialog
{
    Q_OBJECT

public:
    explicit PasswordNewForm(QWidget* parent = nullptr);

    QLabel* lblPass;
    PasswordEdit* Pass;
    QLabel* lblPassReenter;
    PasswordEdit* PassRe;
    // "Συμβατό με παλαιότερα προγράμματα": the old form of protection, and what it costs.
    QCheckBox* cbCompatible;
    QLabel* lblCompatibleCost;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    int MinLength = 0;
    QString MismatchMessage;
    QString TooShortFormat; // one %d: MinLength
    // Shown when the old form is chosen for a password it cannot use.
    QString LegacyCharactersMessage = QStringLiteral(
        "Ο κωδικός έχει χαρακτήρες που η παλιά μορφή προστασίας δεν δέχεται: %1\n"
        "Η μορφή που είναι συμβατή με παλαιότερα προγράμματα δέχεται μόνο τους χαρακτήρες "
        "της ελληνικής κωδικοσελίδας (Windows-1253): ελληνικά γράμματα, λατινικά χωρίς "
        "τόνους, ψηφία και τα συνηθισμένα σύμβολα. Αλλάξτε τον κωδικό ή αφήστε το «Συμβατό "
        "με παλαιότερα προγράμματα» χωρίς σημάδι.");

    void btnOKClick();

private:
    // Shows the message and keeps the dialog open.
    void refuse(const QString& message);
};

// Shows the dialog with the password in both entries. True for OK: the password (UTF-8)
// then holds the first entry; false leaves it unchanged. With Compatible the option of
// the old form is offered, ticked as it says, and it takes the choice on OK.
bool ChangePassword(std::string& Password, int MinLength, int HelpContext, const QString& Prompt,
                    const QString& ReenterPrompt, const QString& Caption,
                    const QString& MismatchMessage, const QString& TooShortFormat,
                    bool* Compatible = nullptr);

} // namespace tamisko
