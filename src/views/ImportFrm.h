#pragma once

#include "data/FileFingerprint.h"
#include "data/import/ImportFile.h"
#include "data/RegionalSettings.h"
#include "platform/Child.h"
#include "views/ImportMappingMemory.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <QString>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;

namespace tamisko {

class DataMod;
class ImportPreviewModel;

// The import of a bank statement or another program's book, in steps: the file is
// chosen; delimited text gets a mapping step that shows its first rows with a chooser
// per column and the detected encoding, separator, date order and decimal sign, each
// of which reads the file again when changed; then every row is previewed as it would
// go into the book, and OK puts the ticked ones in, in one step that can be taken back.
class ImportForm final : public ChildForm
{
    Q_OBJECT

public:
    // What a column of delimited text holds, as its chooser offers it.
    enum class ColumnRole
    {
        None,
        Date,
        Description,
        Amount,
        Debit,
        Credit,
        Sign,
        Category,
        Counterpart
    };

    // A window of its own.
    ImportForm(DataMod& data, const RegionalSettings& settings, QWidget* parent = nullptr);
    // Embedded in a host's client area.
    ImportForm(DataMod& data, const RegionalSettings& settings, QWidget* parent,
               QWidget* clientArea);
    ~ImportForm() override;

    // Where confirmed mappings are remembered; the program's own profile file by default.
    void setProfileFileName(const QString& fileName) { memory_ = ImportMappingMemory(fileName); }
    // How long a step runs before the progress bar shows (milliseconds).
    void setProgressDelay(int milliseconds) { progressDelay_ = milliseconds; }

    // Asks for a file through the dialog service and opens it; false when the user
    // cancelled or the file cannot be imported (the window is then left as it was).
    bool start();
    // Reads the file and shows its first step; a file that cannot be imported gets a
    // message naming the line, and false.
    bool openFile(const QString& fileName);

    bool isMappingStep() const;
    bool isPreviewStep() const;
    // The rows read: an empty file before one is opened, and one without rows after a
    // read of other settings stopped on the mapping step (Next reads them again).
    const import::ImportFile& importFile() const;
    ImportPreviewModel* previewModel() const { return PreviewModel; }
    // The chooser of a column of the mapping step; null past the last column.
    QComboBox* columnChooser(int column) const;
    // Sets what a column holds and reads the file again.
    void chooseColumn(int column, ColumnRole role);

    void btnNextClick();
    void btnBackClick();
    void btnOKClick();
    // Stops a read of the file while one runs; else closes the window.
    void btnCancelClick();
    // Whether the file is being read (on a worker; Cancel stops it).
    bool isReading() const { return reading_ != nullptr; }

    // The controls, owned by the window.
    QLabel* const lblTitle;
    QStackedWidget* const Pages;
    QWidget* const MappingPage;
    QComboBox* const cmbEncoding;
    QComboBox* const cmbSeparator;
    QComboBox* const cmbDateOrder;
    QComboBox* const cmbDecimal;
    QLabel* const lblLayout;
    QTableWidget* const SampleGrid;
    QLabel* const lblProblem;
    QWidget* const PreviewPage;
    QLabel* const lblNotices; // what the reader decided or left out
    QTableView* const PreviewGrid;
    ImportPreviewModel* const PreviewModel;
    QLabel* const lblCounts;
    QProgressBar* const ProgressBar;
    QPushButton* const btnBack;
    QPushButton* const btnNext;
    QPushButton* const btnOK;
    QPushButton* const btnCancel;

signals:
    // A read of the file begins: it runs on a worker from now on, and Cancel stops it.
    void readingStarted();

protected:
    // Enter anywhere in the window presses the step's button: "Επόμενο >" or "Εισαγωγή".
    void keyPressEvent(QKeyEvent* event) override;

private:
    class StepProgress;
    class ReadingLock;

    // Keeps the rows read with the settings requested.
    void takeRows(import::ImportFile&& file, const import::ReadSettings& requested);
    // Lets the rows go before the file is read again, keeping what the mapping step shows.
    void dropRows();

    void setUp();
    // Reads the content, asking the user what the file leaves open (an account, a
    // currency, the order of dates) and reading again; nothing when the user cancels.
    // Throws import::ImportCancelled when the read was stopped.
    std::optional<import::ImportFile>
    readAsking(std::string_view content, import::ReadSettings& requested, const std::string& name);
    // Reads on a worker thread while the program goes on painting: the progress bar
    // follows the read, and only Cancel (or Esc) takes input until it ends. Throws what
    // the read throws, and import::ImportCancelled when Cancel stopped it.
    import::ImportFile readInBackground(std::string_view content,
                                        const import::ReadSettings& settings,
                                        const std::string& name);
    bool askChoice(const import::ImportChoiceNeeded& question, import::ReadSettings& requested);
    import::ReadSettings automaticSettings() const;
    // Reads the content by the settings, which become requested_ unless the read is
    // cancelled; false (and the problem shown) when it does not read.
    bool reread(import::ReadSettings requested);
    void showMappingStep();
    void refreshMapping();
    void fillSampleGrid();
    void showPreviewStep();
    void updateCounts();
    void showNotices();
    void settingChosen(QComboBox* chooser);
    void finish();

    DataMod& data_;
    RegionalSettings settings_;
    ImportMappingMemory memory_;
    int progressDelay_ = 400;
    import::Cancellation* reading_ = nullptr; // the read running, if any

    QString fileName_;
    // Delimited text is read again from the disk when a setting changes, if the file is
    // still the one read; a file that cannot be read twice (a pipe) is kept here instead.
    std::string content_;
    ContentDigest contentDigest_{};  // of the bytes read, to tell the file on disk is the same
    import::ReadSettings requested_; // what the user chose; the rest is detected
    // The rows read, shared with the preview; let go before the file is read again.
    std::shared_ptr<const import::ImportFile> file_;
    bool rowsDropped_ = false;      // file_ holds only what the mapping step shows
    import::ReadSettings readWith_; // what file_'s rows were read with
    size_t rowCount_ = 0;           // of the rows read, for the mapping step
    int invalidCount_ = 0;
};

} // namespace tamisko
