// Writes a set of files as constant byte arrays in one namespace, in the form of JUCE's
// resource generator (a `const char*` and a size per file, namedResourceList,
// originalFilenames, getNamedResource), with one change: a name is accepted only when it
// equals a resource name, not merely when its hash matches one.
//
//   solvane_bindata <namespace> <out.h> <out.cpp> <file>...
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Resource
{
    std::string file; // the file name, without folders
    std::string name; // the identifier: the file name with every other character made '_'
    std::vector<unsigned char> bytes;
};

std::string identifierOf (const std::string& file)
{
    std::string id;
    for (char c : file)
        id += (std::isalnum ((unsigned char) c) || c == '_') ? c : '_';
    if (id.empty() || std::isdigit ((unsigned char) id[0]))
        id = "_" + id;
    return id;
}

unsigned int hashOf (const std::string& name)
{
    unsigned int h = 0;
    for (unsigned char c : name)
        h = 31u * h + c;
    return h;
}

// A string literal of the bytes: printable characters as they are, the rest as three-digit
// octal escapes (which no following digit can extend), broken into lines.
void writeLiteral (std::ostream& out, const std::vector<unsigned char>& bytes)
{
    out << "\n    \"";
    int column = 0;
    for (unsigned char c : bytes)
    {
        if (column >= 120)
        {
            out << "\"\n    \"";
            column = 0;
        }
        if (c >= 32 && c < 127 && c != '"' && c != '\\' && c != '?')
        {
            out << (char) c;
            ++column;
        }
        else
        {
            char esc[5];
            std::snprintf (esc, sizeof esc, "\\%03o", c);
            out << esc;
            column += 4;
        }
    }
    out << "\"";
}

bool writeIfChanged (const std::string& path, const std::string& text)
{
    std::ifstream old (path, std::ios::binary);
    if (old && std::string (std::istreambuf_iterator<char> (old), {}) == text)
        return true;
    std::ofstream out (path, std::ios::binary);
    out << text;
    return bool (out);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: %s <namespace> <out.h> <out.cpp> <file>...\n", argv[0]);
        return 2;
    }
    const std::string ns = argv[1];
    std::vector<Resource> set;
    std::map<std::string, std::string> seen;
    for (int i = 4; i < argc; ++i)
    {
        const std::string path = argv[i];
        std::ifstream in (path, std::ios::binary);
        if (! in)
        {
            std::fprintf (stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        Resource r;
        r.file = path.substr (path.find_last_of ('/') + 1);
        r.name = identifierOf (r.file);
        r.bytes.assign (std::istreambuf_iterator<char> (in), {});
        if (! seen.emplace (r.name, r.file).second)
        {
            std::fprintf (stderr, "%s and %s share the resource name %s\n", seen[r.name].c_str(), r.file.c_str(),
                          r.name.c_str());
            return 1;
        }
        set.push_back (std::move (r));
    }

    const std::string header = argv[2];
    const std::string headerName = header.substr (header.find_last_of ('/') + 1);

    std::ostringstream h;
    h << "// Written by solvane_bindata; do not edit.\n#pragma once\n\nnamespace " << ns << "\n{\n";
    for (const auto& r : set)
        h << "    extern const char* " << r.name << ";\n    const int " << r.name << "Size = " << r.bytes.size()
          << ";\n\n";
    h << "    // Number of files in this set.\n    const int namedResourceListSize = " << set.size() << ";\n\n"
      << "    // The resource names, and the file names in the same order.\n"
      << "    extern const char* namedResourceList[];\n    extern const char* originalFilenames[];\n\n"
      << "    // The data of a resource by its name and its size in dataSizeInBytes; null and 0 when\n"
      << "    // the name is not one of the set's.\n"
      << "    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);\n\n"
      << "    // The file name of a resource by its name; null when the name is not one of the set's.\n"
      << "    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);\n}\n";

    std::ostringstream c;
    c << "// Written by solvane_bindata; do not edit.\n#include \"" << headerName << "\"\n\n#include <cstring>\n\nnamespace "
      << ns << "\n{\n";
    for (std::size_t i = 0; i < set.size(); ++i)
    {
        c << "// " << set[i].file << "\nstatic const unsigned char temp_binary_data_" << i << "[" << set[i].bytes.size() + 1
          << "] =";
        writeLiteral (c, set[i].bytes);
        c << ";\n\nconst char* " << set[i].name << " = (const char*) temp_binary_data_" << i << ";\n\n";
    }

    std::map<unsigned int, std::vector<const Resource*>> byHash;
    for (const auto& r : set)
        byHash[hashOf (r.name)].push_back (&r);
    c << "const char* getNamedResource (const char* resourceNameUTF8, int& numBytes)\n{\n"
      << "    numBytes = 0;\n    if (resourceNameUTF8 == nullptr)\n        return nullptr;\n\n"
      << "    unsigned int hash = 0;\n    for (const char* p = resourceNameUTF8; *p != 0; ++p)\n"
      << "        hash = 31u * hash + (unsigned char) *p;\n\n"
      << "    // The hash only narrows the search: the name itself must match.\n    switch (hash)\n    {\n";
    for (const auto& [hash, group] : byHash)
    {
        char label[16];
        std::snprintf (label, sizeof label, "0x%08x", hash);
        c << "        case " << label << ":\n";
        for (const auto* r : group)
            c << "            if (std::strcmp (resourceNameUTF8, \"" << r->name << "\") == 0)\n"
              << "            {\n                numBytes = " << r->bytes.size() << ";\n                return "
              << r->name << ";\n            }\n";
        c << "            break;\n";
    }
    c << "        default:\n            break;\n    }\n\n    return nullptr;\n}\n\n";

    c << "const char* namedResourceList[] = {\n";
    for (const auto& r : set)
        c << "    \"" << r.name << "\",\n";
    c << "};\n\nconst char* originalFilenames[] = {\n";
    for (const auto& r : set)
        c << "    \"" << r.file << "\",\n";
    c << "};\n\nconst char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)\n{\n"
      << "    if (resourceNameUTF8 != nullptr)\n"
      << "        for (int i = 0; i < namedResourceListSize; ++i)\n"
      << "            if (std::strcmp (namedResourceList[i], resourceNameUTF8) == 0)\n"
      << "                return originalFilenames[i];\n\n    return nullptr;\n}\n}\n";

    if (! writeIfChanged (header, h.str()) || ! writeIfChanged (argv[3], c.str()))
    {
        std::fprintf (stderr, "cannot write %s or %s\n", header.c_str(), argv[3]);
        return 1;
    }
    return 0;
}
