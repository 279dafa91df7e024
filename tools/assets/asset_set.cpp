#include "asset_set.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace assets {

namespace fs = std::filesystem;

std::vector<AssetFile> makeAllAssets() {
    std::vector<AssetFile> all;
    for (auto part : {makeFlags(), makeTextures(), makeSounds(), makeIcons()}) {
        for (auto& f : part) all.push_back(std::move(f));
    }
    return all;
}

void writeAssets(const std::vector<AssetFile>& files, const fs::path& root) {
    for (const AssetFile& f : files) {
        const fs::path target = root / f.path;
        fs::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(f.bytes.data()),
                  static_cast<std::streamsize>(f.bytes.size()));
        // A failed open ends here too, as the write then leaves the stream failed. Files written
        // earlier stay in place.
        if (!out) throw std::runtime_error("cannot write " + target.string());
    }
}

std::vector<std::string> checkAssets(const std::vector<AssetFile>& files, const fs::path& root) {
    std::vector<std::string> problems;
    std::set<std::string> expected;
    for (const AssetFile& f : files) {
        expected.insert(f.path);
        std::ifstream in(root / f.path, std::ios::binary);
        if (!in) {
            problems.push_back("missing: " + f.path);
            continue;
        }
        const std::vector<std::uint8_t> actual{std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>()};
        if (actual != f.bytes) problems.push_back("differs: " + f.path);
    }
    // Leftovers of renamed or dropped assets would otherwise be shipped and loaded unnoticed.
    std::vector<std::string> strays;
    for (const std::string& folder : kGeneratedFolders) {
        // A folder that does not exist gives no strays and no exception.
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            // The generic form uses '/' on every platform, as the listed paths do.
            const std::string rel = fs::relative(it->path(), root).generic_string();
            if (!expected.count(rel)) strays.push_back("not made by the generator: " + rel);
        }
    }
    // Directory order is unspecified, so sorting keeps the report stable.
    std::sort(strays.begin(), strays.end());
    problems.insert(problems.end(), strays.begin(), strays.end());
    return problems;
}

}  // namespace assets
