#include "views/ImportPreviewModel.h"

#include "data/Format.h"
#include "platform/Contrast.h"
#include "platform/Text.h"

#include <algorithm>
#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace tamisko {
namespace {

using namespace tamisko::import;

constexpr int kCategoryNameLength = 30; // the size of a category's name

// The colours of a refused row, of a row already in the book and of one that pays a
// scheduled movement, from the palette of the moment, light or dark: a
// tint of red, grey or blue on its base, with text that reads there.
struct RowColours final
{
    QColor invalidBackground;
    QColor invalidText;
    QColor duplicateBackground;
    QColor duplicateText;
    QColor scheduledBackground; // a row that pays a scheduled movement
};

QColor tinted(const QColor& base, const QColor& tint, double share)
{
    return QColor::fromRgbF(
        static_cast<float>(base.redF() + (tint.redF() - base.redF()) * share),
        static_cast<float>(base.greenF() + (tint.greenF() - base.greenF()) * share),
        static_cast<float>(base.blueF() + (tint.blueF() - base.blueF()) * share));
}

RowColours rowColours()
{
    const QPalette palette = QGuiApplication::palette();
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const bool dark = contrast::isDark(palette);
    RowColours colours;
    colours.invalidBackground = tinted(base, QColor(255, 0, 0), dark ? 0.25 : 0.12);
    colours.invalidText =
        contrast::readableOn(colours.invalidBackground,
                             {QColor(150, 0, 0), QColor(255, 150, 150), text}, contrast::kText);
    colours.duplicateBackground = tinted(base, text, 0.09);
    colours.duplicateText = contrast::readableOn(colours.duplicateBackground,
                                                 {tinted(base, text, 0.65), text}, contrast::kText);
    colours.scheduledBackground = tinted(base, QColor(40, 120, 220), dark ? 0.25 : 0.13);
    return colours;
}

QString categorySourceText(CategorySource source)
{
    switch (source) {
    case CategorySource::File:
        return QStringLiteral("Κατηγορία από το αρχείο");
    case CategorySource::Learned:
        return QStringLiteral("Κατηγορία παλαιότερων κινήσεων με την ίδια περιγραφή");
    case CategorySource::Schedule:
        return QStringLiteral("Κατηγορία της προγραμματισμένης κίνησης");
    case CategorySource::Default:
        break;
    }
    return QStringLiteral("Προεπιλεγμένη κατηγορία");
}

// The mark a row carries in the tick column; none for a new row (and for marks this
// window does not know yet).
QString markText(RowMark mark)
{
    switch (mark) {
    case RowMark::Duplicate:
        return QStringLiteral("διπλή");
    case RowMark::PossibleDuplicate:
        return QStringLiteral("πιθανή διπλή");
    case RowMark::OpeningBalance:
        return QStringLiteral("αρχικό υπόλοιπο");
    case RowMark::Scheduled:
        return QStringLiteral("προγραμματισμένη");
    case RowMark::New:
        break;
    }
    return {};
}

QString markExplanation(RowMark mark)
{
    switch (mark) {
    case RowMark::Duplicate:
        return QStringLiteral("Η κίνηση υπάρχει ήδη στο βιβλίο· εισάγεται μόνο αν τη "
                              "σημειώσετε.");
    case RowMark::PossibleDuplicate:
        return QStringLiteral("Το βιβλίο έχει κίνηση της ίδιας ημέρας και του ίδιου ποσού με "
                              "άλλη περιγραφή· εισάγεται μόνο αν τη σημειώσετε.");
    case RowMark::OpeningBalance:
        return QStringLiteral("Το αρχικό υπόλοιπο του λογαριασμού μπαίνει μόνο σε κενό βιβλίο· "
                              "εισάγεται μόνο αν το σημειώσετε.");
    case RowMark::Scheduled: // said with its occurrence (scheduledExplanation)
    case RowMark::New:
        break;
    }
    return {};
}

} // namespace

ImportPreviewModel::ImportPreviewModel(RegionalSettings settings, QObject* parent)
    : QAbstractTableModel(parent), settings_(std::move(settings))
{}

void ImportPreviewModel::setPreview(ImportPreview preview)
{
    beginResetModel();
    preview_ = std::move(preview);
    endResetModel();
    emit countsChanged();
}

ImportPreviewModel::Counts ImportPreviewModel::counts() const
{
    Counts counts;
    counts.rows = static_cast<int>(preview_.rows.size());
    for (const PreviewRow& row : preview_.rows) {
        if (preview_.fileRow(row).status != RowStatus::Valid) {
            ++counts.invalid;
            continue;
        }
        counts.included += row.include ? 1 : 0;
        counts.duplicates += row.mark == RowMark::Duplicate ? 1 : 0;
        counts.possibleDuplicates += row.mark == RowMark::PossibleDuplicate ? 1 : 0;
        counts.scheduled += row.mark == RowMark::Scheduled && row.include ? 1 : 0;
    }
    return counts;
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(preview_.rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool ImportPreviewModel::isValid(int row) const
{
    return preview_.fileRow(preview_.rows[static_cast<size_t>(row)]).status == RowStatus::Valid;
}

// What the row settles: the occurrence, by its schedule's name and date.
QString ImportPreviewModel::scheduledExplanation(const ScheduleMatch& match) const
{
    const size_t schedule = match.occurrence.schedule;
    const QString name = schedule < preview_.schedules.size()
                             ? toQString(preview_.schedules[schedule].name)
                             : QString();
    const QString date = toQString(formatDate(match.occurrence.date, settings_));
    if (match.kind == ScheduleMatch::Kind::AutoPosted)
        return QStringLiteral("Η προγραμματισμένη κίνηση «%1» της %2 είναι ήδη καταχωρισμένη· "
                              "παίρνει την ημέρα και το ποσό της τράπεζας και δεν εισάγεται "
                              "δεύτερη φορά.")
            .arg(name, date);
    return QStringLiteral("Πληρώνει την προγραμματισμένη κίνηση «%1» της %2· εισάγεται και η "
                          "προγραμματισμένη σημειώνεται ως καταχωρισμένη.")
        .arg(name, date);
}

QString ImportPreviewModel::amountText(double amount) const
{
    return amount == 0 ? QString() : toQString(formatAmount(amount, settings_));
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PreviewRow& item = preview_.rows[static_cast<size_t>(index.row())];
    const ImportRow& row = preview_.fileRow(item);
    const bool valid = row.status == RowStatus::Valid;
    const int column = index.column();

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (column) {
        case Include:
            return valid ? markText(item.mark) : QStringLiteral("άκυρη");
        case Line:
            return row.line;
        case Date:
            return valid ? toQString(formatDate(row.date, settings_)) : QString();
        case Category:
            return toQString(preview_.categoryOf(item));
        case Receipt:
            return valid ? amountText(row.receipt) : QString();
        case Payment:
            return valid ? amountText(row.payment) : QString();
        case Description:
            return toQString(preview_.file->description(row));
        default:
            return {};
        }
    case Qt::CheckStateRole:
        if (column == Include && valid)
            return item.include ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
        if (!valid)
            return QString::fromUtf8(preview_.file->reason(row));
        if (const ScheduleMatch* match = preview_.scheduleMatch(item))
            return scheduledExplanation(*match);
        if (const QString explanation = markExplanation(item.mark); !explanation.isEmpty())
            return explanation;
        if (column == Category)
            return categorySourceText(item.source);
        return {};
    case Qt::BackgroundRole:
        if (!valid)
            return QBrush(rowColours().invalidBackground);
        if (item.mark == RowMark::Scheduled)
            return QBrush(rowColours().scheduledBackground);
        if (item.mark != RowMark::New)
            return QBrush(rowColours().duplicateBackground);
        return {};
    case Qt::ForegroundRole:
        if (!valid)
            return QBrush(rowColours().invalidText);
        if (item.mark != RowMark::New && item.mark != RowMark::Scheduled)
            return QBrush(rowColours().duplicateText);
        return {};
    case Qt::TextAlignmentRole:
        if (column == Receipt || column == Payment || column == Line)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Include:
        return QStringLiteral("Εισαγωγή");
    case Line:
        return QStringLiteral("Γραμμή");
    case Date:
        return QStringLiteral("Ημέρα");
    case Category:
        return QStringLiteral("Κατηγορία");
    case Receipt:
        return QStringLiteral("Είσπραξη");
    case Payment:
        return QStringLiteral("Πληρωμή");
    case Description:
        return QStringLiteral("Περιγραφή");
    default:
        return {};
    }
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isValid(index.row())) {
        if (index.column() == Include)
            flags |= Qt::ItemIsUserCheckable;
        else if (index.column() == Category)
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool ImportPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !isValid(index.row()))
        return false;
    PreviewRow& item = preview_.rows[static_cast<size_t>(index.row())];
    if (index.column() == Include && role == Qt::CheckStateRole) {
        item.include = static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked;
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        emit countsChanged();
        return true;
    }
    if (index.column() == Category && role == Qt::EditRole) {
        const auto name = fromQString(value.toString().trimmed().left(kCategoryNameLength));
        if (!name || name->empty())
            return false;
        const std::string folded = fold(*name, true);
        const auto known =
            std::find_if(bookCategories_.begin(), bookCategories_.end(),
                         [&folded](const std::string& book) { return fold(book, true) == folded; });
        preview_.setCategory(item, known != bookCategories_.end() ? *known : *name);
        emit dataChanged(index, index);
        emit countsChanged();
        return true;
    }
    return false;
}

} // namespace tamisko
