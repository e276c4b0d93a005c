#pragma once

#include "model/Clock.h"
#include "model/ListingStore.h"
#include "model/SettingsFile.h"
#include "support/FakeBrowser.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"
#include "viewer/frmSorenta.h"

#include <QLabel>
#include <QListWidget>
#include <QTextEdit>
#include <QPushButton>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace sorenta {

// Dialogs that only count how often they were opened and run what a test gives them.
class FakeDialogs final : public ViewerDialogs {
public:
    void ShowSettings(QWidget*) override { Opened("frmSet"); }
    void ShowRegionSelection(QWidget*) override { Opened("frmSelect"); }
    void ShowPageDeletion(QWidget*) override { Opened("frmKillHtmlFile"); }
    std::string ChooseFolder(const std::string& prompt, const std::string&) override
    {
        Opened("ChooseFolder:" + QString::fromStdString(prompt));
        return chosenFolder;
    }

    QStringList opened;
    std::function<void(const QString&)> onOpen;
    std::string chosenFolder;

private:
    void Opened(const QString& name)
    {
        opened.append(name);
        if (onOpen)
            onOpen(name);
    }
};

// An import and a survey that block until the test lets them finish.
class FakeImportAndSurvey final : public ImportAndSurvey {
public:
    std::string Import(RegionIndex chosenRegion, const Progress& onCaption,
                       const std::function<void(const ImportProgress&)>& onProgress) override
    {
        {
            std::lock_guard lock(mutex_);
            importedRegions.push_back(chosenRegion);
        }
        onCaption("08 東京 11/13");
        for (const ImportProgress& step : progressSteps)
            onProgress(step);
        WaitForRelease();
        return failure;
    }
    void RequestStop() override
    {
        std::lock_guard lock(mutex_);
        ++stopRequests;
    }
    SurveyOutcome Survey(RegionIndex region, const Progress& onProgress) override
    {
        {
            std::lock_guard lock(mutex_);
            surveyedRegions.push_back(region);
        }
        onProgress("2003/11/13を調査中");
        WaitForRelease();
        return surveyOutcome;
    }

    // Lets the running job end.
    void Release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }
    int StopRequests()
    {
        std::lock_guard lock(mutex_);
        return stopRequests;
    }
    std::vector<RegionIndex> ImportedRegions()
    {
        std::lock_guard lock(mutex_);
        return importedRegions;
    }

    std::string failure;
    // What the run reports of its progress, in order, before it waits.
    std::vector<ImportProgress> progressSteps{{0, 54, 8, 0}, {3, 54, 13, 2}};
    SurveyOutcome surveyOutcome;
    std::vector<RegionIndex> surveyedRegions;

private:
    void WaitForRelease()
    {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return released_; });
        released_ = false;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    int stopRequests = 0;
    std::vector<RegionIndex> importedRegions;
};

// A store transfer that records the calls and runs what a test gives it.
class FakeTransfer {
public:
    using Run = std::function<void(RememberedFolders&, MediaTransferUi&)>;

    // The window's export and import, both recorded here.
    void PutInto(ViewerContext& context)
    {
        context.exportToMedia = [this](const std::filesystem::path&, const SettingsFile&, RememberedFolders& folders,
                                       MediaTransferUi& ui) { return Record("Export", onExport, folders, ui); };
        context.importFromMedia = [this](const std::filesystem::path&, const SettingsFile&,
                                         RememberedFolders& folders, MediaTransferUi& ui) {
            return Record("Import", onImport, folders, ui);
        };
    }

    QStringList calls;
    Run onExport;
    Run onImport;

private:
    MediaTransferOutcome Record(const QString& call, const Run& run, RememberedFolders& folders, MediaTransferUi& ui)
    {
        calls.append(call);
        if (run)
            run(folders, ui);
        return MediaTransferOutcome::Done;
    }
};

// One main window over a temporary program folder, with a fixed clock and fakes around it.
class ViewerFixture {
public:
    explicit ViewerFixture(DateTime now = {{2003, 11, 13}, 20, 0}) : clock(now), settings(SettingsFilePath(folder.path()))
    {
    }
    ~ViewerFixture() { Destroy(); }

    // A fresh window (the browser too); the program folder, settings and fakes stay.
    frmSorenta& Create()
    {
        Destroy();
        browser = new FakeBrowser;
        window = std::make_unique<frmSorenta>(Context(browser, boxes, dialogs));
        return *window;
    }
    // What a window over this fixture's folder is given; the transfer is the fake one.
    ViewerContext Context(FakeBrowser* windowBrowser, ScriptedMessageBoxes& windowBoxes, FakeDialogs& windowDialogs)
    {
        ViewerContext context{folder.path(), settings, clock, windowBoxes, windowBrowser, windowDialogs, work};
        transfer.PutInto(context);
        return context;
    }
    // Create, Load and show, as the program starts.
    frmSorenta& Start()
    {
        Create();
        if (!window->Load())
            throw std::runtime_error("the window did not load");
        window->ShowLoaded();
        return *window;
    }
    void Destroy()
    {
        if (window) {
            work.Release();
            window.reset();
            browser = nullptr;
        }
    }

    void StorePage(RegionIndex region, const Date& date)
    {
        WriteFileBytes(HtmlFolder(folder.path()) / LocalPageName(0, region, date), "<html></html>");
    }
    std::string PagePath(RegionIndex region, const Date& date) const
    {
        return (HtmlFolder(folder.path()) / LocalPageName(0, region, date)).string();
    }

    template <typename T>
    T* Find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
    QPushButton* Button(const QString& name) const { return Find<QPushButton>(name); }
    QString LabelText(const QString& name) const { return Find<QLabel>(name)->text(); }
    QString AddressBox() const { return Find<QTextEdit>("Text1")->toPlainText(); }

    TempFolder folder;
    FixedClock clock;
    SettingsFile settings;
    ScriptedMessageBoxes boxes;
    FakeDialogs dialogs;
    FakeImportAndSurvey work;
    FakeTransfer transfer;
    FakeBrowser* browser = nullptr;
    std::unique_ptr<frmSorenta> window;
};

}  // namespace sorenta
