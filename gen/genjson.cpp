/*
 * Writes a GenJson tree as indented JSON text. Set and Add both append to one member list, Set
 * with its key and Add with an empty key, and DumpTo walks that list depth-first. Keys are printed
 * only for objects, and Dump ends the text with a line feed.
 */
#include "genjson.h"

#include "genpublic.h"

namespace {

// Spaces that indent one nesting level.
constexpr int GEN_JSON_INDENT = 2;

std::string Quoted(const std::string& text) { return "\"" + GenJsonEscape(text) + "\""; }

}  // namespace

GenJson& GenJson::Set(std::string key, GenJson value) {
    mMembers.emplace_back(std::move(key), std::move(value));
    return *this;
}

GenJson& GenJson::Add(GenJson value) {
    mMembers.emplace_back(std::string{}, std::move(value));
    return *this;
}

std::string GenJson::Dump() const {
    std::string out;
    DumpTo(&out, 0);
    return out + "\n";
}

void GenJson::DumpTo(std::string* pOut, int nDepth) const {
    switch (meKind) {
        case Kind::String: *pOut += Quoted(mText); return;
        // Number text is written bare, as std::to_string made it.
        case Kind::Number: *pOut += mText; return;
        case Kind::Object:
        case Kind::Array: break;
    }
    const bool fObject = meKind == Kind::Object;
    // An empty object or array stays on one line as "{}" or "[]".
    if (mMembers.empty()) {
        *pOut += fObject ? "{}" : "[]";
        return;
    }
    // Members sit one level deeper than their brackets: at depth 1, members get 4 spaces and the
    // closing bracket 2.
    const std::string inner(static_cast<std::size_t>((nDepth + 1) * GEN_JSON_INDENT), ' ');
    *pOut += fObject ? "{\n" : "[\n";
    for (std::size_t i = 0; i < mMembers.size(); ++i) {
        *pOut += inner;
        if (fObject) *pOut += Quoted(mMembers[i].first) + ": ";
        mMembers[i].second.DumpTo(pOut, nDepth + 1);
        *pOut += i + 1 < mMembers.size() ? ",\n" : "\n";
    }
    *pOut += std::string(static_cast<std::size_t>(nDepth * GEN_JSON_INDENT), ' ') + (fObject ? "}" : "]");
}
