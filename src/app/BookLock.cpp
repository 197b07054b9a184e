#include "app/BookLock.h"

#include "data/FilePaths.h"
#include "platform/DialogService.h"

#include <QDateTime>
#include <QFile>

namespace tamisko {
namespace {

std::string nativeName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

QString resolvedBook(const QString& book)
{
    return QFile::decodeName(resolvedBookPath(nativeName(book)).c_str());
}

// The lock file of QLockFile's format and protocol, judged stale by the core's rules,
// which the tool shares.
BookLock::BookLock(const QString& book)
    : book_(book), lock_(lockFileNameFor(resolvedBookPath(nativeName(book))))
{}

BookLock::~BookLock() = default;

bool BookLock::tryLock()
{
    result_ = lock_.tryLock();
    return result_ == LockFile::Result::Locked;
}

bool BookLock::isLocked() const
{
    return lock_.isLocked();
}

bool BookLock::heldByOther() const
{
    return result_ == LockFile::Result::HeldByOther;
}

QString BookLock::holder() const
{
    const std::optional<LockOwner> owner = lock_.owner();
    if (!owner)
        return QStringLiteral("άλλο πρόγραμμα");
    const QString application = QString::fromStdString(owner->appName);
    QString text = QStringLiteral("το πρόγραμμα «%1» (διεργασία %2)")
                       .arg(application.isEmpty() ? QStringLiteral(";") : application)
                       .arg(owner->pid);
    if (!owner->hostName.empty())
        text +=
            QStringLiteral(" στον υπολογιστή «%1»").arg(QString::fromStdString(owner->hostName));
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(owner->since.time_since_epoch())
            .count();
    if (since > 0)
        text += QStringLiteral(" από %1").arg(
            QDateTime::fromMSecsSinceEpoch(since).toString(QStringLiteral("d/M/yyyy HH:mm")));
    return text;
}

BookAccess lockBookForOpening(const QString& book, std::unique_ptr<BookLock>& lock)
{
    auto attempt = std::make_unique<BookLock>(book);
    if (attempt->tryLock()) {
        lock = std::move(attempt);
        return BookAccess::ReadWrite;
    }
    lock.reset();
    // A folder that cannot take the lock cannot take a save either: nothing to guard.
    if (!attempt->heldByOther())
        return BookAccess::ReadWrite;
    MessageRequest question;
    question.caption = QStringLiteral("Σε χρήση");
    question.text = QStringLiteral("Το αρχείο %1 είναι ήδη ανοιχτό από %2.\n\n"
                                   "Μπορείτε να το ανοίξετε μόνο για ανάγνωση, να το ανοίξετε "
                                   "παρ' όλα αυτά (οι αλλαγές του ενός μπορεί να σβήσουν τις "
                                   "αλλαγές του άλλου) ή να μην το ανοίξετε.")
                        .arg(book, attempt->holder());
    question.icon = QMessageBox::Warning;
    question.buttons = QMessageBox::Open | QMessageBox::Ignore | QMessageBox::Cancel;
    question.defaultButton = QMessageBox::Open;
    question.escapeButton = QMessageBox::Cancel;
    question.buttonTexts = {{QMessageBox::Open, QStringLiteral("Μόνο ανάγνωση")},
                            {QMessageBox::Ignore, QStringLiteral("Άνοιγμα παρ' όλα αυτά")},
                            {QMessageBox::Cancel, QStringLiteral("Άκυρο")}};
    switch (DialogService::instance().message(question)) {
    case QMessageBox::Open:
        return BookAccess::ReadOnly;
    case QMessageBox::Ignore:
        return BookAccess::ReadWrite;
    default:
        return BookAccess::Cancelled;
    }
}

} // namespace tamisko
