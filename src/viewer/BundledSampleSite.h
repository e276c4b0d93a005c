#pragma once

#include <QProcess>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace sorenta {

// The sample site that comes with the program, run while the program runs so that it works out of
// the box: started only when the listings site is the sample site's own address (bundledRoot, on
// 127.0.0.1) and nothing answers there yet; a real site's address never starts anything. It is
// stopped when this object goes, and ends with the program even when the program is killed.
class BundledSampleSite {
public:
    BundledSampleSite(std::string_view listingsRoot, std::string_view bundledRoot,
                      const std::filesystem::path& executableFolder);
    ~BundledSampleSite();
    BundledSampleSite(const BundledSampleSite&) = delete;
    BundledSampleSite& operator=(const BundledSampleSite&) = delete;

    bool Running() const;

    // The installed program keeps it among its private files (../lib/getsorenta beside bin), a
    // portable copy beside the executable; empty when neither holds it.
    static std::filesystem::path Locate(const std::filesystem::path& executableFolder);

private:
    std::unique_ptr<QProcess> process_;
};

}  // namespace sorenta
