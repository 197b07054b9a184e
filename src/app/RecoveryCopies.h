#pragma once

#include "data/LockFile.h"

#include <memory>
#include <QDateTime>
#include <QString>
#include <vector>

namespace tamisko {

// How the book that a recovery copy was made of stands now.
enum class RecoveredBook
{
    Untitled,     // the copy is of a document never saved under a name
    AsLeft,       // not written since the copy: the copy holds the newer changes
    ChangedSince, // written after the copy (the tool, a sync, another computer): each of
                  // the two may hold changes the other lacks
    Missing,      // no longer on the disk
};

// A recovery copy in the recovery folder: the document's bytes "ID.tmk", what it is a copy
// of "ID.ini", and "ID.lock", held by the program that writes it for as long as it runs.
struct RecoveryCopy
{
    QString id;
    QString documentPath; // ID.tmk
    QString book;         // the book it is a copy of; empty for an untitled document
    QString name;         // the document's name as the file menu knew it
    QDateTime written;
    RecoveredBook bookState = RecoveredBook::Untitled;
    QDateTime bookModified;         // when the book was last written, if it exists
    std::shared_ptr<LockFile> lock; // held while the copy is being dealt with
};

// The name of a copy's files in the folder.
QString recoveryFilePath(const QString& folder, const QString& id, const QString& suffix);

// The description beside a copy, as text.
QString recoveryDescription(const QString& book, const QString& name);

// The copies that no running program holds and that hold changes their book lacks:
// every copy of an untitled document or of a book that is gone, and every copy whose
// bytes differ from its book's, whichever was written last. Newest first, each with its
// lock taken. A copy with the very bytes of its book holds nothing and is removed, and
// so is a description left without its document.
std::vector<RecoveryCopy> pendingRecoveryCopies(const QString& folder);

// Removes a copy's files and releases its lock.
void removeRecoveryCopy(const QString& folder, const QString& id);

} // namespace tamisko
