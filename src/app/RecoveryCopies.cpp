#include "app/RecoveryCopies.h"

#include "platform/ProfileFile.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tamisko {
namespace {

const QString kSection = QStringLiteral("Recovery");

// Whether two files hold the same bytes; false when either cannot be read.
bool sameBytes(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) ||
        !second.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 1 << 16;
    while (!first.atEnd()) {
        if (first.read(kChunk) != second.read(kChunk))
            return false;
    }
    return second.atEnd();
}

RecoveredBook stateOfBook(RecoveryCopy& copy)
{
    if (copy.book.isEmpty())
        return RecoveredBook::Untitled;
    const QFileInfo book(copy.book);
    if (!book.exists())
        return RecoveredBook::Missing;
    copy.bookModified = book.lastModified();
    return copy.bookModified > copy.written ? RecoveredBook::ChangedSince : RecoveredBook::AsLeft;
}

} // namespace

QString recoveryFilePath(const QString& folder, const QString& id, const QString& suffix)
{
    return folder + u'/' + id + suffix;
}

QString recoveryDescription(const QString& book, const QString& name)
{
    IniDocument document;
    document.setValue(kSection, QStringLiteral("Book"), book);
    document.setValue(kSection, QStringLiteral("Name"), name);
    return document.toText();
}

std::vector<RecoveryCopy> pendingRecoveryCopies(const QString& folder)
{
    std::vector<RecoveryCopy> copies;
    const QDir dir(folder);
    for (const QFileInfo& description :
         dir.entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name)) {
        RecoveryCopy copy;
        copy.id = description.completeBaseName();
        copy.documentPath = recoveryFilePath(folder, copy.id, QStringLiteral(".tmk"));
        // The book's rules judge the lock: a holder on another machine, even a clone of
        // this one, may still be running; a lock file left empty by a power cut is not.
        auto lock = std::make_shared<LockFile>(
            QFile::encodeName(recoveryFilePath(folder, copy.id, QStringLiteral(".lock")))
                .toStdString());
        // Held: the program that writes it is still running.
        if (lock->tryLock() != LockFile::Result::Locked)
            continue;
        const QFileInfo document(copy.documentPath);
        if (!document.isFile()) {
            // Left by a program that stopped between the two files: nothing to recover.
            removeRecoveryCopy(folder, copy.id);
            continue;
        }
        // An unreadable description still leaves the document to recover, untitled.
        if (const auto text = ProfileFile(description.filePath()).read()) {
            copy.book = text->value(kSection, QStringLiteral("Book")).value_or(QString());
            copy.name = text->value(kSection, QStringLiteral("Name")).value_or(QString());
        }
        copy.written = document.lastModified();
        copy.bookState = stateOfBook(copy);
        const bool bookExists = copy.bookState == RecoveredBook::AsLeft ||
                                copy.bookState == RecoveredBook::ChangedSince;
        if (bookExists && sameBytes(copy.documentPath, copy.book)) {
            // Saved with exactly these changes: the copy holds nothing the book lacks.
            removeRecoveryCopy(folder, copy.id);
            continue;
        }
        copy.lock = std::move(lock);
        copies.push_back(std::move(copy));
    }
    std::sort(copies.begin(), copies.end(),
              [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.written > b.written; });
    return copies;
}

void removeRecoveryCopy(const QString& folder, const QString& id)
{
    QFile::remove(recoveryFilePath(folder, id, QStringLiteral(".tmk")));
    QFile::remove(recoveryFilePath(folder, id, QStringLiteral(".ini")));
}

} // namespace tamisko
