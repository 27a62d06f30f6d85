#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace pugi {
class xml_document;
class xml_node;
struct xml_node_struct;
}

// A handle on one element of a TXmlDocument. Cheap to copy; valid while the
// document lives and the element is not removed. Only element nodes count as
// children: whitespace, comments and declarations are never children.
class TXmlNode
{
public:
    TXmlNode() = default;

    bool IsNull() const { return FNode == nullptr; }
    explicit operator bool() const { return FNode != nullptr; }

    QString NodeName() const;

    // Text content of the element (its first text or CDATA child); "" when none.
    QString Text() const;
    void SetText(const QString &text);

    // Element children in document order.
    int ChildCount() const;
    TXmlNode Child(int index) const;                 // raises EListError when out of range
    TXmlNode FindChild(const QString &name) const;   // first child element with that name; null when none
    TXmlNode AddChild(const QString &name);          // appends a new child element
    TXmlNode AddChild(const QString &name, const QString &text);
    void AddComment(const QString &text);            // appends a comment node inside this element
    void RemoveChild(const TXmlNode &child);

    // Attributes keep their order of creation.
    int AttributeCount() const;
    QString AttributeName(int index) const;          // raises EListError when out of range
    bool HasAttribute(const QString &name) const;
    QString Attribute(const QString &name) const;    // raises EXmlError when missing
    QString AttributeDef(const QString &name, const QString &defaultValue) const;
    void SetAttribute(const QString &name, const QString &value); // adds at the end or replaces in place

private:
    friend class TXmlDocument;
    explicit TXmlNode(pugi::xml_node_struct *node) : FNode(node) {}
    pugi::xml_node_struct *FNode = nullptr;
};

// The XML document of a settings, project, job or scan file.
//  - The root is the first element node; a leading declaration or comment does
//    not hide it.
//  - Files are written without an XML declaration, UTF-8 without BOM, one
//    element per line indented with one tab per level, LF line ends, attributes
//    in their order, comments where they were (also after the root); writing goes
//    to a temporary file in the same folder that is then renamed over the target.
//  - Reading detects UTF-8/UTF-16/UTF-32 by BOM or declaration.
//  - A malformed or unreadable file raises EXmlError naming the file (and, for a
//    parse error, "line L, column C"); the document then keeps its previous
//    content. A second top-level element counts as malformed.
//  - A save and a load give back every text and attribute value as it was:
//    whitespace-only element text is kept, also beside child elements (there
//    it is written as character references), CR is written as "&#13;". Text that
//    an XML file cannot keep (NUL, an unpaired UTF-16 surrogate) raises
//    EXmlError when it is set, so it never reaches a file.
//  - Changes that would make the written file unreadable raise EXmlError: a
//    second root, an invalid element or attribute name, changes through a null
//    node. "--" in comment text is written as "- -"; CR in a comment is dropped.
class TXmlDocument
{
public:
    TXmlDocument();
    ~TXmlDocument();
    TXmlDocument(const TXmlDocument &) = delete;
    TXmlDocument &operator=(const TXmlDocument &) = delete;

    void LoadFromFile(const QString &fileName);
    void LoadFromString(const QString &xml);         // raises EXmlError on malformed text
    // The bytes of a file as LoadFromFile reads them; `source` names them in errors.
    void LoadFromBytes(const QByteArray &bytes, const QString &source);
    void SaveToFile(const QString &fileName) const;  // raises EFileError when it cannot be written
    QString SaveToString() const;
    QByteArray SaveToBytes() const;                  // the bytes SaveToFile writes

    void Clear();                                    // removes every top-level node
    bool IsEmpty() const;                            // no top-level node at all

    TXmlNode Root() const;                           // first element node; null when none
    TXmlNode AddRoot(const QString &name);           // the top-level element; EXmlError when a root exists
    void AddComment(const QString &text);            // appends a top-level comment (after the root when one exists)

private:
    // The parser works in place on the loaded text (no second copy of a large
    // file), so the text lives as long as the tree made from it.
    QByteArray FBuffer;
    std::unique_ptr<pugi::xml_document> FDoc;
};

// Why an XML file cannot keep `text` (it holds a NUL or an unpaired UTF-16
// surrogate), in the words a save refuses it with, `what` naming the text
// ("value of an XML attribute", "text of an XML element"); empty when it can.
// For a caller that names where the text came from before it saves.
QString Xml_Unkept_Text(QStringView text, const QString &what);

// Writes an XML file element by element, without a document tree: for large
// files that are written whole. The text is the one TXmlDocument::SaveToFile
// writes for the same tree (tab indentation, no declaration, empty elements
// closed with " />", the same escapes), with the same refusals (EXmlError for
// an invalid name or for text an XML file cannot keep). Nothing replaces the
// target until Commit; a writer that is destroyed without it leaves the old
// file as it was.
class TXmlFileWriter
{
public:
    explicit TXmlFileWriter(const QString &fileName);   // raises EFileError when it cannot be written
    ~TXmlFileWriter();
    TXmlFileWriter(const TXmlFileWriter &) = delete;
    TXmlFileWriter &operator=(const TXmlFileWriter &) = delete;

    void StartElement(const QString &name);
    // An attribute of the element just started (before its first child).
    // Names are not looked up: each name is given once per element.
    void Attribute(const QString &name, QStringView value);
    void Attribute(const QString &name, long long value);
    void EndElement();
    void Comment(const QString &text);                   // a top-level comment
    void Commit();                                       // raises EFileError when the file cannot be written

private:
    struct TState;
    std::unique_ptr<TState> F;
};

