#pragma once

#include "data/DataMdl.h"
#include "data/RegionalSettings.h"
#include "platform/WindowPlacement.h"

#include <array>
#include <functional>
#include <memory>
#include <QEvent>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <utility>

class QMenu;
class QToolBar;
class QToolButton;

namespace tamisko {

class BookSafety;
class AboutForm;
class ProtectionUpgrade;
class DotMatrixDisplay;
class EuroForm;
class FileMenuHandler;
class StartPage;
struct RecoveryCopy;

// The document windows of the client area. The main window creates each through the
// factory registered for it, so it depends on none of their classes.
enum class DocumentWindow
{
    Kinisi,
    Pinakas,
    Categories,
    Sigrisis,
    Diaxronika,
    Import,
    Budget,
    BalanceCourse,
    History, // a window of its own beside the main window
    Schedules,
    DueList
};
inline constexpr int kDocumentWindowCount = 11;

// Creates a document window as a child of the main window's client area.
using WindowFactory = std::function<QWidget*(QWidget* clientArea)>;
// Works on a document window that the main window knows only as a widget.
using WindowCommand = std::function<void(QWidget& window)>;

// The program's main window: menus, toolbar, the balance display and the commands. It
// hosts the document windows in its client area and runs the document's life through
// its file menu handler and the data module.
class MainForm final : public QMainWindow, public DocumentNotifier
{
    Q_OBJECT

public:
    static constexpr auto kBalanceChangedEvent = static_cast<QEvent::Type>(MSG_BALANCE_CHANGED);
    static constexpr auto kDataModifiedEvent = static_cast<QEvent::Type>(MSG_DATA_MODIFIED);
    static constexpr int kHighlightMilliseconds = 6000;
    static constexpr int kPasswordAttempts = 3;
    static const QColor kDisplayColour;
    static const QColor kDisplayPixelOff;
    static const QColor kHighlightColour;
    static const QColor kHighlightPixelOff;

    explicit MainForm(const RegionalSettings& settings, QWidget* parent = nullptr);
    ~MainForm() override;

    // The document the commands work on; it reports its changes to this window.
    void setDataModule(DataMod& data);
    void setWindowFactory(DocumentWindow window, WindowFactory factory);
    // What NewKinisi (F10) does in the entry window once it is shown.
    void setNewMovementCommand(WindowCommand command) { newMovement_ = std::move(command); }
    // What Find (F3) does in the table window once it is shown.
    void setFindCommand(WindowCommand command) { findCommand_ = std::move(command); }
    // What ImportMovements (Ctrl+I) does in the import window, which shows itself.
    void setImportCommand(WindowCommand command) { importCommand_ = std::move(command); }
    // What showing a window does to it each time (reading the book's schedules again).
    void setShowCommand(DocumentWindow window, WindowCommand command);
    // Today's day number: the clock by default; tests set theirs.
    void setToday(std::function<int32_t()> today) { today_ = std::move(today); }
    int32_t today() const { return today_(); }
    const RegionalSettings& regionalSettings() const { return settings_; }
    // The euro calculator that EuroComputer shows and hides (not owned).
    void setEuroForm(EuroForm* form) { euroForm_ = form; }
    // Null until the window's first use (and again after an analysis window's release).
    QWidget* documentWindow(DocumentWindow window) const;
    QWidget* clientArea() const { return clientArea_; }
    // What the client area shows until a book is open.
    StartPage* startPage() const { return startPage_; }

    // DocumentNotifier
    void sendDataModified() override;
    void postBalanceChanged() override;

    // The actions, in the order of ActionList.
    QAction* const Open;
    QAction* const Save;
    QAction* const SaveAs;
    QAction* const New;
    QAction* const Kinisis;
    QAction* const Sigrisis;
    QAction* const Diaxronika;
    QAction* const Pinakas;
    QAction* const Password;
    QAction* const Exit;
    QAction* const Categories;
    QAction* const About;
    QAction* const Help;
    QAction* const PrintAction;
    QAction* const EuroComputer;
    QAction* const NewKinisi;
    QAction* const ImportMovements;
    // "Αναζήτηση...": the table window with its find bar open.
    QAction* const Find;
    const std::array<QAction*, 18> ActionList;
    // "Επαναφορά αντιγράφου...": opens one of the open book's backups as an unsaved copy.
    QAction* const RestoreBackup;
    // "Προϋπολογισμός" and "Πορεία υπολοίπου": enabled with ActionList.
    QAction* const Budget;
    QAction* const BalanceCourse;
    // The history of changes: Ctrl+Z, Ctrl+Y (and Ctrl+Shift+Z), "Ιστορικό αλλαγών".
    QAction* const UndoAction;
    QAction* const RedoAction;
    QAction* const ChangeHistory;
    // "Προγραμματισμένες κινήσεις" (Δεδομένα) and the count of what is due ("3
    // εκκρεμείς", btnDue), which opens the due list; enabled with a document.
    QAction* const ScheduledMovements;
    QAction* const DueMovements;

    QMenu* mnuFile = nullptr;
    QMenu* mnuData = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* LastSep = nullptr;
    QToolBar* MainToolbar = nullptr;
    QToolButton* btnKinisis = nullptr;
    QToolButton* btnPinakas = nullptr;
    QToolButton* btnSigrisis = nullptr;
    QToolButton* btnDiaxronika = nullptr;
    QToolButton* btnDue = nullptr; // DueMovements, in the menu bar's corner
    QToolBar* DisplayWindow = nullptr;
    DotMatrixDisplay* LCD = nullptr;
    QWidget* DockBottom = nullptr;
    FileMenuHandler* const FMH;
    QTimer Timer;
    WindowPlacement Placement{QStringLiteral("TMainForm")};

    // The lock, backups and recovery copies of the open book.
    BookSafety& safety() { return *safety_; }

    // The images of the actions, the menus and the toolbar, by index (null when none).
    static QIcon ImageList(int index);

    void ShowBalance(long double balance);
    void TimerTimer();
    void EnableAllActions();
    void ReleaseAnalysisWindows();

    bool FMHNew(const QString& Filename);
    bool FMHOpen(const QString& Filename);
    bool FMHSave(const QString& Filename);
    void FMHNewFormCaption(const QString& FileName);

    void NewExecute();
    void OpenExecute();
    void SaveExecute();
    void SaveAsExecute();
    void KinisisExecute();
    void PinakasExecute();
    void CategoriesExecute();
    void SigrisisExecute();
    void DiaxronikaExecute();
    void BudgetExecute();
    void BalanceCourseExecute();
    void NewKinisiExecute();
    void FindExecute();
    void PasswordExecute();
    void AboutExecute();
    void HelpExecute();
    void PrintActionExecute();
    void EuroComputerExecute();
    void ExitExecute();
    void RestoreBackupExecute();
    // At start: offers the recovery copies that a program that ended abruptly left.
    void OfferRecovery();
    void ImportMovementsExecute();
    void UndoActionExecute();
    void RedoActionExecute();
    void ChangeHistoryExecute();
    // The undo and redo actions name the steps they would take; both are disabled when
    // there is none or the book is open for reading.
    void UpdateUndoActions();
    // Says what happened in the status line.
    void ShowStatus(const QString& message);
    void ScheduledMovementsExecute();
    void DueMovementsExecute();
    // Posts what the automatic schedules have due today, as one change, and says what in
    // the status line; nothing for a book opened read-only.
    void PostAutomaticSchedules();
    // The due list's count on its toolbar button.
    void UpdateDueCount();

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* newAction(const QString& caption, int image, QKeySequence shortcut = {},
                       int helpContext = 0);
    void createMenus();
    void createToolbars();
    void createStartPage();
    // The display on a row of its own when the window is too narrow for both toolbars,
    // so that no button goes into an overflow menu.
    void arrangeToolbars();
    // The start page's import: into the open book, or into a new one.
    void importFromBank();
    void setUpDisplay();
    void setUpFileMenuHandler();
    void installPasswordPrompt();
    // Opens the book, asking for its password again after a wrong one, up to
    // kPasswordAttempts times in all; the last failure is thrown.
    void openAskingAgainForThePassword(const std::string& file);
    // Sets the document's password in its form, deriving the modern key under a wait
    // cursor, as a step of the history when the user changes it; false (and said why)
    // when it could not be done.
    enum class PasswordStep
    {
        Record,
        None, // only the form of the file changes, as the upgrade at a save does
    };
    bool setDocumentPassword(const std::string& password, ProtectionForm form, PasswordStep step);
    // The document has unsaved changes.
    void markModified();
    // Takes over a document read from a file that is not its book: untitled, modified.
    bool openAsCopy(const QString& path, const std::string& password, const QString& problem);
    bool openRecovered(RecoveryCopy& copy, const QString& name);
    // Shows the window, creating it first if needed; null when no factory is registered.
    QWidget* showDocumentWindow(DocumentWindow window);
    // The window, created first if needed, but not shown.
    QWidget* createdDocumentWindow(DocumentWindow window);
    // Undoes or redoes one step, reporting what it did or why it could not.
    void replayStep(bool undo);
    // Whether Ctrl+Z and Ctrl+Y go to the history now rather than to a field's own text.
    bool undoKeysForHistory() const;
    // Posts the automatic schedules again at the next midnight while the book is open.
    void scheduleMidnight();

    RegionalSettings settings_;
    DataMod* data_ = nullptr;
    EuroForm* euroForm_ = nullptr;
    QWidget* clientArea_ = nullptr;
    StartPage* startPage_ = nullptr;
    std::array<WindowFactory, kDocumentWindowCount> factories_;
    std::array<QPointer<QWidget>, kDocumentWindowCount> windows_;
    WindowCommand newMovement_;
    WindowCommand importCommand_;
    WindowCommand findCommand_;
    std::array<WindowCommand, kDocumentWindowCount> showCommands_;
    std::function<int32_t()> today_;
    QTimer midnight_;
    bool readOnly_ = false;
    QPointer<AboutForm> aboutForm_;
    bool placementRestored_ = false;
    std::unique_ptr<BookSafety> safety_;
    std::unique_ptr<ProtectionUpgrade> upgrade_;
    // Whether the document being opened asked for its password, and how many times.
    bool passwordAsked_ = false;
    int passwordAttempt_ = 1;
};

} // namespace tamisko
