#pragma once

#include <functional>
#include <QSet>
#include <QString>

namespace tamisko {

// The offer to move a book from the old form of password protection to the modern one,
// made at the first save of the book in the old form. The answer is kept per book in the
// profile file (section ProtectionUpgrade), so that each book is asked once.
class ProtectionUpgrade final
{
public:
    // The profile file is looked up when needed: its folder may be set after creation.
    explicit ProtectionUpgrade(std::function<QString()> profilePath);

    // True when the book is to be saved in the modern form from now on.
    bool offer(const QString& book);

private:
    std::function<QString()> profilePath_;
    QSet<QString> askedThisRun_; // when the profile file cannot be written
};

} // namespace tamisko
