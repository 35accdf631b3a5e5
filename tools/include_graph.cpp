// Draws which folders of src/ include which, from the #include "…" lines, and
// checks that the arrows run one way:
//   runtime  <-  content  <-  shell  <-  catgames, defence, party  <-  src/*.cpp
// runtime and content know no game; the games use the shell (globals, room
// order, home controls, shared kinds) but never each other; only the files at
// the top of src/ gather everything.
//
//   include_graph SRC_DIR            the folder graph in Graphviz dot form
//   include_graph --check SRC_DIR    lists every include against the arrows; exit 1 if any

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What each folder may include besides itself.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"runtime", {}},
    {"content", {"runtime"}},
    {"shell", {"runtime", "content"}},
    {"catgames", {"runtime", "content", "shell"}},
    {"defence", {"runtime", "content", "shell"}},
    {"party", {"runtime", "content", "shell"}},
};
const char* const kTop = "(top)";

// "catgames/results.h" -> "catgames"; "pawplay.h" -> the top.
std::string folderOf(const std::string& relative) {
    const auto slash = relative.find('/');
    return slash == std::string::npos ? kTop : relative.substr(0, slash);
}

struct Include {
    std::string file;
    int line;
    std::string target;
};

std::vector<Include> readIncludes(const fs::path& src) {
    std::vector<Include> out;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string file = fs::relative(entry.path(), src).generic_string();
        std::ifstream in(entry.path());
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            const auto hash = text.find_first_not_of(" \t");
            if (hash == std::string::npos || text.compare(hash, 8, "#include") != 0) continue;
            const auto open = text.find('"', hash);
            const auto close = open == std::string::npos ? open : text.find('"', open + 1);
            if (close == std::string::npos) continue; // a system header
            out.push_back({file, line, text.substr(open + 1, close - open - 1)});
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (!(argc == 2 || check)) {
        std::fprintf(stderr, "usage: include_graph [--check] SRC_DIR\n");
        return 2;
    }
    const fs::path src = argv[argc - 1];
    if (!fs::is_directory(src)) {
        std::fprintf(stderr, "include_graph: %s is not a folder\n", src.c_str());
        return 2;
    }
    const std::vector<Include> includes = readIncludes(src);

    if (check) {
        int wrong = 0;
        for (const Include& inc : includes) {
            const std::string from = folderOf(inc.file), to = folderOf(inc.target);
            if (from == to || from == kTop) continue;
            const auto rule = kAllowed.find(from);
            if (rule != kAllowed.end() && rule->second.count(to)) continue;
            std::printf("%s:%d: %s may not include %s\n", inc.file.c_str(), inc.line, from.c_str(),
                        inc.target.c_str());
            ++wrong;
        }
        std::printf("%zu includes checked, %d against the arrows\n", includes.size(), wrong);
        return wrong == 0 ? 0 : 1;
    }

    std::map<std::pair<std::string, std::string>, int> edges;
    for (const Include& inc : includes) {
        const std::string from = folderOf(inc.file), to = folderOf(inc.target);
        if (from != to) ++edges[{from, to}];
    }
    std::printf("digraph includes {\n  rankdir=BT;\n  node [shape=box];\n");
    for (const auto& [edge, count] : edges)
        std::printf("  \"%s\" -> \"%s\" [label=%d];\n", edge.first.c_str(), edge.second.c_str(),
                    count);
    std::printf("}\n");
    return 0;
}
