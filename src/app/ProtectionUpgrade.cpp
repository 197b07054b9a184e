#include "app/ProtectionUpgrade.h"

#include "platform/DialogService.h"
#include "platform/ProfileFile.h"

#include <QFileInfo>

namespace tamisko {
namespace {

const QString kSection = QStringLiteral("ProtectionUpgrade");
const QString kUpgrade = QStringLiteral("modern");
const QString kKeep = QStringLiteral("legacy");

} // namespace

ProtectionUpgrade::ProtectionUpgrade(std::function<QString()> profilePath)
    : profilePath_(std::move(profilePath))
{}

bool ProtectionUpgrade::offer(const QString& book)
{
    const QString key = QFileInfo(book).absoluteFilePath();
    const ProfileFile profile(profilePath_());
    const QString remembered = profile.readString(kSection, key);
    if (remembered == kUpgrade || remembered == kKeep)
        return remembered == kUpgrade;
    if (askedThisRun_.contains(key))
        return false;
    askedThisRun_.insert(key);

    MessageRequest question;
    question.caption = QStringLiteral("Αναβάθμιση προστασίας");
    question.text =
        QStringLiteral("Το αρχείο %1 προστατεύεται με την παλιά μορφή κωδικού, που σπάει πολύ "
                       "πιο εύκολα και δεν δείχνει αν το αρχείο αλλοιώθηκε.\n\n"
                       "Να αποθηκευτεί από τώρα με τη σύγχρονη προστασία; Προγράμματα "
                       "παλαιότερα από αυτό δεν θα μπορούν πια να το ανοίξουν.")
            .arg(book);
    question.icon = QMessageBox::Question;
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::Yes;
    question.escapeButton = QMessageBox::No;
    question.buttonTexts = {{QMessageBox::Yes, QStringLiteral("Αναβάθμιση")},
                            {QMessageBox::No, QStringLiteral("Να μείνει ως έχει")}};
    const bool upgrade = DialogService::instance().message(question) == QMessageBox::Yes;
    profile.writeString(kSection, key, upgrade ? kUpgrade : kKeep);
    return upgrade;
}

} // namespace tamisko
