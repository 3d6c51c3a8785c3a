// tarngen: writes the editor files and the language reference below the
// folder given as its one argument. Exit status 0 on success, 1 on a usage
// error, 2 when a file cannot be written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "genpublic.h"

namespace {

// Writes one file below the folder, creating its folders; false on failure.
bool WriteFile(const std::filesystem::path& folder, const char* pPath, const std::string& text) {
    const std::filesystem::path path = folder / pPath;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::fprintf(stderr, "tarngen: cannot write %s\n", path.string().c_str());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarngen output-folder\n");
        return 1;
    }
    const GenVocabulary vocabulary = GenReadVocabulary();
    const std::filesystem::path folder = argv[1];
    const bool fWritten = WriteFile(folder, GEN_GRAMMAR_PATH, GenGrammarJson(vocabulary)) &&
                          WriteFile(folder, GEN_PACKAGE_PATH, GenPackageJson()) &&
                          WriteFile(folder, GEN_LANGUAGE_CONFIGURATION_PATH, GenLanguageConfigurationJson()) &&
                          WriteFile(folder, GEN_REFERENCE_PATH, GenReferenceMarkdown(vocabulary));
    return fWritten ? 0 : 2;
}
