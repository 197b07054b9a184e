#include "app/BookSafety.h"

#include "app/RecoveryCopies.h"
#include "data/Errors.h"
#include "data/FilePaths.h"
#include "platform/DialogService.h"
#include "platform/UserFolders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace tamisko {
namespace {

std::string nativeName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

bool sameFile(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && resolvedBook(a) == resolvedBook(b);
}

} // namespace

BookSafety::BookSafety(RecoveryWriter::Snapshot snapshot, QString backups, QString recovery)
    : backupFolder_(backups.isEmpty() ? tamisko::backupFolder() : std::move(backups)),
      recovery_(std::make_unique<RecoveryWriter>(
          recovery.isEmpty() ? recoveryFolder() : std::move(recovery), std::move(snapshot)))
{}

BookSafety::~BookSafety()
{
    if (backupWriting_.valid())
        backupWriting_.wait();
}

BookAccess BookSafety::prepareOpen(const QString& book)
{
    pendingLock_.reset();
    // A book this user may not write opens for reading only, without taking its lock:
    // a save there would fail, or replace a file that is not theirs.
    if (QFileInfo::exists(book) && !isBookWritable(nativeName(book)))
        return BookAccess::ReadOnly;
    // Opened again by this very program: the lock is ours already.
    if (lock_ && sameFile(book, lock_->book()))
        return BookAccess::ReadWrite;
    return lockBookForOpening(book, pendingLock_);
}

void BookSafety::opened(const QString& book, BookAccess access, const FileFingerprint& read)
{
    if (!(lock_ && sameFile(book, lock_->book())))
        lock_ = std::move(pendingLock_);
    pendingLock_.reset();
    readOnly_ = access == BookAccess::ReadOnly;
    remember(book, read);
    recovery_->begin(resolvedBook(book), book);
}

void BookSafety::openFailed()
{
    pendingLock_.reset();
}

void BookSafety::untitled(const QString& name)
{
    lock_.reset();
    book_.clear();
    fingerprint_.reset();
    readOnly_ = false;
    recovery_->begin(QString(), name);
}

void BookSafety::recovered(RecoveryCopy& copy, const QString& name)
{
    lock_.reset();
    book_.clear();
    fingerprint_.reset();
    readOnly_ = false;
    recovery_->adopt(copy, name);
}

void BookSafety::remember(const QString& book, const FileFingerprint& fingerprint)
{
    book_ = book;
    if (fingerprint.exists)
        fingerprint_ = fingerprint;
    else
        fingerprint_.reset();
}

FileMenuHandler::SaveCheck BookSafety::checkBeforeSave(const QString& book)
{
    if (!fingerprint_ || !sameFile(book, book_))
        return FileMenuHandler::SaveCheck::Proceed;
    FileFingerprint now;
    try {
        now = fingerprintFile(nativeName(book));
    } catch (const Error&) {
        // Unreadable now: the save itself will say what is wrong.
        return FileMenuHandler::SaveCheck::Proceed;
    }
    if (now.sameContent(*fingerprint_))
        return FileMenuHandler::SaveCheck::Proceed;

    MessageRequest question;
    question.caption = QStringLiteral("Ταμίσκες");
    if (now.exists) {
        const QDateTime when =
            QDateTime::fromMSecsSinceEpoch(now.modifiedNanoseconds / 1'000'000).toLocalTime();
        question.text =
            QStringLiteral("Το αρχείο %1 άλλαξε στο δίσκο (%2) αφότου το ανοίξατε ή το "
                           "αποθηκεύσατε· κάποιος άλλος μπορεί να το αποθήκευσε.\n\n"
                           "Να αντικατασταθεί με το έγγραφο που έχετε ανοιχτό, να "
                           "αποθηκευτεί το έγγραφο με άλλο όνομα, ή να μην αποθηκευτεί;")
                .arg(book, when.toString(QStringLiteral("d/M/yyyy HH:mm:ss")));
    } else {
        question.text = QStringLiteral("Το αρχείο %1 δεν υπάρχει πια στο δίσκο.\n\n"
                                       "Να γραφτεί ξανά με το έγγραφο που έχετε ανοιχτό, να "
                                       "αποθηκευτεί το έγγραφο με άλλο όνομα, ή να μην "
                                       "αποθηκευτεί;")
                            .arg(book);
    }
    question.icon = QMessageBox::Warning;
    question.buttons = QMessageBox::Save | QMessageBox::SaveAll | QMessageBox::Cancel;
    question.defaultButton = QMessageBox::SaveAll;
    question.escapeButton = QMessageBox::Cancel;
    question.buttonTexts = {{QMessageBox::Save, QStringLiteral("Αντικατάσταση")},
                            {QMessageBox::SaveAll, QStringLiteral("Αποθήκευση ως...")},
                            {QMessageBox::Cancel, QStringLiteral("Άκυρο")}};
    switch (DialogService::instance().message(question)) {
    case QMessageBox::Save:
        return FileMenuHandler::SaveCheck::Proceed;
    case QMessageBox::SaveAll:
        return FileMenuHandler::SaveCheck::SaveAs;
    default:
        return FileMenuHandler::SaveCheck::Cancel;
    }
}

bool BookSafety::prepareSave(const QString& target)
{
    finishBackup(nullptr);
    pendingLock_.reset();
    // The open book is written under its own lock, or, opened anyway, under none; a
    // book opened for reading only is written only once its lock is free.
    if (!sameFile(target, book_) || readOnly_) {
        auto lock = std::make_unique<BookLock>(target);
        if (!lock->tryLock() && lock->heldByOther()) {
            DialogService::instance().showError(
                QStringLiteral("Σε χρήση"),
                QStringLiteral("Το αρχείο %1 είναι ανοιχτό από %2 και δεν αποθηκεύτηκε.\n"
                               "Αποθηκεύστε το έγγραφο με άλλο όνομα.")
                    .arg(target, lock->holder()));
            return false;
        }
        pendingLock_ = std::move(lock);
    }
    keepBackup(target);
    return true;
}

void BookSafety::keepBackup(const QString& target)
{
    // The version the save replaces is read now; it is written into the backup folder
    // while the save encodes and writes the book, and taken back if the save then fails
    // or writes the very same bytes (finishBackup), so the backups hold distinct versions.
    try {
        std::optional<BookVersion> replaced = BackupFolder::read(nativeName(target));
        if (!replaced)
            return;
        backupTarget_ = target;
        backupWriting_ =
            std::async(std::launch::async, [folder = BackupFolder(nativeName(backupFolder_)),
                                            replaced = std::move(*replaced)] {
                PendingBackup pending;
                pending.bookPath = replaced.bookPath;
                pending.size = replaced.bytes.size();
                pending.digest = contentDigest(replaced.bytes);
                pending.written = folder.write(replaced);
                return pending;
            });
    } catch (const std::exception& error) {
        reportBackupFailure(target, error);
    }
}

void BookSafety::finishBackup(const FileFingerprint* written)
{
    if (!backupWriting_.valid())
        return;
    try {
        const PendingBackup pending = backupWriting_.get();
        if (written == nullptr || BackupFolder::sameBytes(pending.size, pending.digest, *written)) {
            BackupFolder::withdraw(pending.written);
            return;
        }
        BackupFolder(nativeName(backupFolder_)).rotate(pending.bookPath, localTimeNow());
    } catch (const std::exception& error) {
        reportBackupFailure(backupTarget_, error);
    }
}

void BookSafety::reportBackupFailure(const QString& target, const std::exception& error)
{
    // The save matters more than its backup: said once, and the save goes on.
    if (backupFailureReported_)
        return;
    backupFailureReported_ = true;
    DialogService::instance().showWarning(
        QStringLiteral("Ταμίσκες"),
        QStringLiteral("Δεν κρατήθηκε αντίγραφο ασφαλείας του %1 στο φάκελο %2.\n%3\n\n"
                       "Η αποθήκευση γίνεται κανονικά· όσο ο φάκελος δεν μπορεί να "
                       "γραφτεί, δεν κρατούνται αντίγραφα.")
            .arg(target, backupFolder_, QString::fromStdString(error.what())));
}

void BookSafety::saved(const QString& target, const QString& name, const FileFingerprint& written)
{
    finishBackup(&written);
    if (pendingLock_)
        lock_ = std::move(pendingLock_);
    else if (!sameFile(target, book_))
        lock_.reset();
    readOnly_ = false;
    remember(target, written);
    recovery_->discard();
    recovery_->rename(resolvedBook(target), name);
}

void BookSafety::saveFailed()
{
    finishBackup(nullptr);
    pendingLock_.reset();
}

void BookSafety::closed()
{
    recovery_->discard();
    recovery_->waitForIdle();
    lock_.reset();
}

} // namespace tamisko
