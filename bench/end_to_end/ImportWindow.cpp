// The resident memory of the import window over a large book: each statement is opened
// in the window (offscreen), taken through the mapping step to the preview of every row,
// and the window closed again. Reports, per statement, the peak above the book with the
// window idle, and what the window holds while it shows the preview, against 3 x the
// file's size. Delimited text is also opened a second time, with the mapping the first
// opening remembered, and read again once after a setting changed.
//
//   QT_QPA_PLATFORM=offscreen tamisko_import_window BOOK.tmk STATEMENT...

#include "data/DataMdl.h"
#include "platform/db/FieldText.h"
#include "ResidentMemory.h"
#include "views/ImportFrm.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <string>

namespace {

using tamisko::bench::residentKilobytes;

double megabytes(long kilobytes)
{
    return static_cast<double>(kilobytes) / 1024.0;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Runs the steps in a fresh window and prints what they took above the book.
void measure(tamisko::DataMod& data, const QString& profile, const std::string& label,
             const std::string& file, const std::function<bool(tamisko::ImportForm&)>& steps)
{
    const double fileMb = static_cast<double>(std::filesystem::file_size(file)) / 1048576.0;
    ::malloc_trim(0);
    const long book = residentKilobytes("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak counts from here
    long held = 0;
    long rows = 0;
    bool shown = false;
    {
        tamisko::ImportForm form(data, tamisko::RegionalSettings::greek());
        form.setProfileFileName(profile);
        form.setProgressDelay(0);
        shown = steps(form) && form.isPreviewStep();
        settle();
        ::malloc_trim(0);
        held = residentKilobytes("VmRSS:");
        rows = static_cast<long>(form.importFile().rows.size());
        form.btnCancelClick();
        settle();
    }
    const long peak = residentKilobytes("VmHWM:");
    ::malloc_trim(0);
    const long after = residentKilobytes("VmRSS:");
    const double peakMb = megabytes(peak - book);
    const double heldMb = megabytes(held - book);
    if (fileMb < 0.01) { // the window's own widgets, fonts and styles
        std::printf("  %-42s peak %5.1f MB, held %5.1f MB, after %+4.1f MB\n", label.c_str(),
                    peakMb, heldMb, megabytes(after - book));
        return;
    }
    std::printf("  %-42s %5.1f MB %6ld rows%s  peak %5.1f MB = %.2f x  held %5.1f MB = %.2f x"
                "  after %+4.1f MB  goal <= %5.1f MB: %s\n",
                label.c_str(), fileMb, rows, shown ? "" : " (NO PREVIEW)", peakMb, peakMb / fileMb,
                heldMb, heldMb / fileMb, megabytes(after - book), 3 * fileMb,
                peakMb <= 3 * fileMb ? "met" : "MISSED");
    std::fflush(stdout);
}

bool openAndPreview(tamisko::ImportForm& form, const std::string& file)
{
    if (!form.openFile(QString::fromStdString(file)))
        return false;
    if (form.isMappingStep())
        form.btnNextClick();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program runs: buffers of a megabyte and more go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BOOK.tmk STATEMENT...\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    tamisko::db::setFormatSettings(tamisko::RegionalSettings::greek());
    tamisko::DataMod data;
    data.OpenDocument(argv[1]);
    std::printf("import window over the %d-movement book (MB resident above the book; "
                "peak: the most at any time, held: while the preview shows)\n",
                data.LogTable.rowCount());

    // The window's own widgets, fonts and styles are loaded once before anything counts.
    const QString warmUp = dir.filePath(QStringLiteral("warm-up.csv"));
    {
        QFile small(warmUp);
        small.open(QIODevice::WriteOnly);
        small.write("Date;Description;Amount\n01/03/2024;ONE;-1,00\n02/03/2024;TWO;2,00\n");
    }
    measure(data, dir.filePath(QStringLiteral("warm-up.ini")), "(warm-up: the window's own)",
            warmUp.toStdString(),
            [&](tamisko::ImportForm& form) { return openAndPreview(form, warmUp.toStdString()); });

    for (int i = 2; i < argc; ++i) {
        const std::string file = argv[i];
        const std::string name = std::filesystem::path(file).filename().string();
        const QString profile = dir.filePath(QStringLiteral("profile-%1.ini").arg(i));
        measure(data, profile, name, file,
                [&](tamisko::ImportForm& form) { return openAndPreview(form, file); });
        if (std::filesystem::path(file).extension() != ".csv")
            continue;
        measure(data, profile, name + ", mapping remembered", file,
                [&](tamisko::ImportForm& form) { return openAndPreview(form, file); });
        measure(data, dir.filePath(QStringLiteral("fresh-%1.ini").arg(i)),
                name + ", Back, date order set", file, [&](tamisko::ImportForm& form) {
                    if (!openAndPreview(form, file))
                        return false;
                    form.btnBackClick();
                    // Day first, as detected: the file is read again all the same.
                    const int at = form.cmbDateOrder->findData(form.cmbDateOrder->currentData());
                    form.cmbDateOrder->setCurrentIndex(at);
                    emit form.cmbDateOrder->activated(at);
                    form.btnNextClick();
                    return true;
                });
    }
    return 0;
}
