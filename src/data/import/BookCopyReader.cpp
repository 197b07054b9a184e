// Another copy of a book (.tmk, protected or not): the copy a sync service leaves beside
// the book as a conflict, or the book kept on a second computer. Its movements become
// rows like a statement's, with their categories by name.
#include "data/Cp1253.h"
#include "data/DataMdl.h"
#include "data/DocumentFile.h"
#include "data/FileCipher.h"
#include "data/import/ImportFile.h"
#include "data/import/RowCollector.h"
#include "data/MemTable.h"

#include <span>
#include <unordered_map>

namespace tamisko::import {
namespace {

std::string utf8Of(std::string_view cp1253Text)
{
    return cp1253::toUtf8(cp1253Text).value_or(cp1253::messageToUtf8(cp1253Text));
}

double numberAt(const RecordView& record, int field)
{
    return record.isNull(field) ? 0.0 : record.doubleAt(field);
}

} // namespace

bool looksLikeBook(std::string_view content)
{
    // A plain book starts with its marker and binary counts; no text file does.
    return !content.empty() && static_cast<uint8_t>(content.front()) == kPlainMarker &&
           content.substr(0, 64).find('\0') != std::string_view::npos;
}

ImportFile readBookCopy(std::string_view content, const ReadSettings& settings)
{
    ImportFile file = fileOfRecords(settings, Format::Book);
    file.settings.encoding = Encoding::Cp1253;
    const bool protectedBook =
        !content.empty() && static_cast<uint8_t>(content.front()) != kPlainMarker;
    if (protectedBook && settings.bookPassword.empty())
        throw ImportChoiceNeeded(ImportChoiceNeeded::Kind::Password,
                                 "Το βιβλίο είναι προστατευμένο με κωδικό.", {});

    MemTable categories("CatTable");
    MemTable movements("LogTable");
    DefineCatTable(categories);
    DefineLogTable(movements, categories);
    try {
        FileCipher cipher;
        const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
        ByteStream payload =
            DecodeDocument(std::span(bytes, content.size()), &cipher,
                           [&](std::string& password) { password = settings.bookPassword; });
        ReadDocumentPayload(payload, categories, movements);
    } catch (const std::exception&) {
        if (protectedBook)
            throw ImportChoiceNeeded(ImportChoiceNeeded::Kind::Password,
                                     "Ο κωδικός δεν ανοίγει το βιβλίο (ή το αρχείο έχει φθαρεί).",
                                     {});
        throw ImportError("Το αρχείο δεν είναι βιβλίο που διαβάζεται (έχει φθαρεί).");
    }

    std::unordered_map<int64_t, std::string> categoryNames;
    const int number = categories.fieldByName("CatNum").index();
    const int name = categories.fieldByName("Category").index();
    categories.forEachRecord([&](const RecordView& record) {
        if (!record.isNull(name))
            categoryNames.emplace(record.intAt(number), utf8Of(record.stringAt(name)));
    });
    const int date = movements.fieldByName("Date").index();
    const int catNum = movements.fieldByName("CatNum").index();
    const int receipt = movements.fieldByName("Eispraxi").index();
    const int payment = movements.fieldByName("Pliromi").index();
    const int description = movements.fieldByName("Perigrafi").index();
    RowCollector rows(file);
    int position = 0;
    movements.forEachRecord([&](const RecordView& record) {
        ++position;
        const std::string text =
            record.isNull(description) ? std::string() : utf8Of(record.stringAt(description));
        if (record.isNull(date)) {
            rows.addInvalid(position, "Η κίνηση δεν έχει ημερομηνία.", text);
            return;
        }
        const auto category =
            record.isNull(catNum) ? categoryNames.end() : categoryNames.find(record.intAt(catNum));
        rows.addSides(position, numberAt(record, date), numberAt(record, receipt),
                      numberAt(record, payment), text,
                      category == categoryNames.end() ? std::string() : category->second);
    });
    if (file.dataRows == 0)
        throw ImportError("Το βιβλίο δεν έχει καμία κίνηση.");
    return file;
}

} // namespace tamisko::import
