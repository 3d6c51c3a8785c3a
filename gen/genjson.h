// A small JSON value for the generated editor files: objects keep their
// keys in the order they were added, so the output is stable and reads in
// the order the editor documentation uses.
#pragma once

#include <string>
#include <utility>
#include <vector>

class GenJson {
public:
    // A string value.
    GenJson(std::string text) : meKind(Kind::String), mText(std::move(text)) {}
    GenJson(const char* pText) : GenJson(std::string(pText)) {}
    // A number value.
    GenJson(int nNumber) : meKind(Kind::Number), mText(std::to_string(nNumber)) {}

    static GenJson Object() { return GenJson(Kind::Object); }
    static GenJson Array() { return GenJson(Kind::Array); }

    // Adds a member to an object; returns the object.
    GenJson& Set(std::string key, GenJson value);
    // Appends an element to an array; returns the array.
    GenJson& Add(GenJson value);

    // The value as indented JSON text (two spaces per level), ending with a
    // line feed.
    std::string Dump() const;

private:
    enum class Kind { String, Number, Object, Array };
    explicit GenJson(Kind eKind) : meKind(eKind) {}
    void DumpTo(std::string* pOut, int nDepth) const;

    Kind meKind;
    std::string mText;
    std::vector<std::pair<std::string, GenJson>> mMembers;  // objects: keys; arrays: empty keys
};
