#include "data/import/XmlStream.h"

#include "data/import/ImportFile.h"
#include "data/import/RowCollector.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <expat.h>
#include <memory>

namespace tamisko::import {
namespace {

struct ParserDeleter
{
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using Parser = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter>;

// The handler behind the parser's callbacks, and what stopped it.
struct Reading
{
    XML_Parser parser;
    XmlHandler& handler;
    std::exception_ptr failure;

    template<typename Call> void guarded(Call&& call)
    {
        if (failure)
            return;
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
            XML_StopParser(parser, XML_FALSE);
        }
    }
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& reading = *static_cast<Reading*>(data);
    reading.guarded([&] {
        reading.handler.start(name, attributes,
                              static_cast<int>(XML_GetCurrentLineNumber(reading.parser)));
    });
}

void XMLCALL onEnd(void* data, const XML_Char* name)
{
    auto& reading = *static_cast<Reading*>(data);
    reading.guarded([&] { reading.handler.end(name); });
}

void XMLCALL onText(void* data, const XML_Char* text, int size)
{
    auto& reading = *static_cast<Reading*>(data);
    reading.guarded(
        [&] { reading.handler.text(std::string_view(text, static_cast<size_t>(size))); });
}

} // namespace

namespace {

// The value of the attribute named, or nullptr; expat lists them as name, value, ….
const char* findAttribute(const char* const* attributes, std::string_view name)
{
    for (; attributes && attributes[0]; attributes += 2) {
        if (name == attributes[0])
            return attributes[1];
    }
    return nullptr;
}

} // namespace

std::string_view attributeOf(const char* const* attributes, std::string_view name)
{
    const char* value = findAttribute(attributes, name);
    return value ? value : "";
}

bool hasAttribute(const char* const* attributes, std::string_view name)
{
    return findAttribute(attributes, name) != nullptr;
}

std::string_view localName(std::string_view name)
{
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void readXml(std::string_view content, XmlHandler& handler, std::string_view invalidMessage)
{
    const Parser parser(XML_ParserCreate(nullptr));
    if (!parser)
        throw std::bad_alloc();
    Reading reading{parser.get(), handler, nullptr};
    XML_SetUserData(parser.get(), &reading);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    // In small parts: expat copies each into a buffer of its own before it parses it.
    constexpr size_t kPart = size_t{1} << 16;
    size_t at = 0;
    do {
        const size_t size = std::min(kPart, content.size() - at);
        const bool last = at + size == content.size();
        const XML_Status status =
            XML_Parse(parser.get(), content.data() + at, static_cast<int>(size), last);
        if (reading.failure)
            std::rethrow_exception(reading.failure);
        if (status != XML_STATUS_OK) {
            const int line = static_cast<int>(XML_GetCurrentLineNumber(parser.get()));
            throw ImportError(atLine(invalidMessage, line), line);
        }
        at += size;
    } while (at < content.size());
}

} // namespace tamisko::import
