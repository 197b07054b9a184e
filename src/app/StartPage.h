#pragma once

#include <functional>
#include <QStringList>
#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tamisko {

// What the main window shows while no book is open: the ways to one, each a button
// that says its shortcut. The commands are the main window's; the page only offers them.
class StartPage final : public QWidget
{
    Q_OBJECT

public:
    struct Commands final
    {
        QAction* newBook = nullptr;
        QAction* open = nullptr;
        std::function<void()> importFromBank;
        std::function<void(int index)> openRecent; // index into the recent-file list
    };

    explicit StartPage(Commands commands, QWidget* parent = nullptr);

    // Offers these books, the most recent first; none shows that there are none.
    void setRecentFiles(const QStringList& paths);

    QPushButton* const btnNew;
    QPushButton* const btnOpen;
    QPushButton* const btnImport;
    QLabel* const lblRecent;
    // One button per recent book.
    const QList<QPushButton*>& recentButtons() const { return recentButtons_; }

private:
    Commands commands_;
    QVBoxLayout* recentLayout_;
    QList<QPushButton*> recentButtons_;
};

} // namespace tamisko
