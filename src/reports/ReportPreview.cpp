#include "reports/ReportPreview.h"

#include "platform/ExportWarning.h"
#include "platform/OutputFiles.h"
#include "reports/PrintPreviewKeys.h"
#include "reports/ReportPainter.h"

#include <QPrinter>
#include <QPrintPreviewDialog>

namespace tamisko::report {

bool saveAsPdf(const ReportLayout& layout, const QString& fileName, const QString& title)
{
    if (!prepareOutputFile(fileName))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("Tamisko"));
    return ReportPainter::print(layout, printer);
}

ReportPreview::ReportPreview(QWidget* parent, Prompts prompts)
    : parent_(parent), prompts_(std::move(prompts))
{}

void ReportPreview::show(const ReportLayout& layout, const QString& title)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    ReportPainter::preparePrinter(layout, printer);

    QPrintPreviewDialog dialog(&printer, parent_);
    // Once per preview, like the table exports once per window.
    UnencryptedExportNotice notice;
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&layout](QPrinter* target) { ReportPainter::print(layout, *target); });
    equipPrintPreview(dialog, prompts_.askPdfFileName
                                  ? std::function<void()>([this, &layout, &title, &notice] {
                                        savePdf(layout, title, notice);
                                    })
                                  : std::function<void()>());
    dialog.exec();
}

void ReportPreview::savePdf(const ReportLayout& layout, const QString& title,
                            UnencryptedExportNotice& notice) const
{
    const QString fileName = prompts_.askPdfFileName();
    if (fileName.isEmpty())
        return;
    notice.beforeExport();
    if (!saveAsPdf(layout, fileName, title) && prompts_.showError)
        prompts_.showError(
            QStringLiteral("Δεν ήταν δυνατή η αποθήκευση του αρχείου %1.").arg(fileName));
}

} // namespace tamisko::report
