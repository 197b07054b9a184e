#pragma once

#include <string_view>

// XML read as a stream of elements (expat): a reader keeps only what it needs of the
// element open, so that a large statement is never held as a tree.
namespace tamisko::import {

// What a reader is told, in the order of the text.
class XmlHandler
{
public:
    virtual ~XmlHandler() = default;
    // An element opens, on `line` (from 1); its attributes are read with attributeOf.
    virtual void start(std::string_view name, const char* const* attributes, int line) = 0;
    // Text of the element open (entities replaced, line ends as "\n"), in one or more parts.
    virtual void text(std::string_view) {}
    virtual void end(std::string_view name) = 0;
};

// The value of the attribute named, empty when there is none; its data() ends with a NUL.
std::string_view attributeOf(const char* const* attributes, std::string_view name);
bool hasAttribute(const char* const* attributes, std::string_view name);

// A name without its namespace prefix ("camt:Ntry" is "Ntry").
std::string_view localName(std::string_view name);

// Reads the content (UTF-8, UTF-16, ISO-8859-1 or US-ASCII as its declaration says) through
// the handler. XML that is not well formed throws ImportError with `invalidMessage`
// and its line; an exception from the handler stops the reading and goes on.
void readXml(std::string_view content, XmlHandler& handler, std::string_view invalidMessage);

} // namespace tamisko::import
