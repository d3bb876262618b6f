/*
 * Looks up a file by its original name in one of two embedded resource sets and returns its bytes
 * as a copy. Both public functions only wrap their set's tables in a Set and leave the search to
 * fileOf.
 */
#include "sky/EmbeddedArt.h"

#include "resources/SolvaneSkyBaked.h"
#include "resources/SolvaneSkyCraft.h"

namespace solvane::sky
{
namespace
{
struct Set
{
    // names and files run in parallel: the index found in files selects the resource name that
    // lookup expects, so both need count entries.
    const char* const* names;
    const char* const* files;
    int count;
    const char* (*lookup) (const char*, int&);
};

std::vector<std::uint8_t> fileOf (const Set& set, std::string_view fileName)
{
    for (int i = 0; i < set.count; ++i)
        if (fileName == set.files[i])
        {
            int size = 0;
            const char* data = set.lookup (set.names[i], size);
            if (data == nullptr || size <= 0)
                return {};
            const auto* bytes = reinterpret_cast<const std::uint8_t*> (data);
            return { bytes, bytes + size };
        }
    return {};
}
} // namespace

std::vector<std::uint8_t> craftFile (std::string_view fileName)
{
    namespace r = SolvaneSkyCraft;
    return fileOf ({ r::namedResourceList, r::originalFilenames, r::namedResourceListSize, r::getNamedResource }, fileName);
}

std::vector<std::uint8_t> bakedFile (std::string_view fileName)
{
    namespace r = SolvaneSkyBaked;
    return fileOf ({ r::namedResourceList, r::originalFilenames, r::namedResourceListSize, r::getNamedResource }, fileName);
}
} // namespace solvane::sky
