// The background decoders of a mosaic: the visible cells first, the queue following the
// scroll position, cancelled with the directory, paused with the loader, and what they make
// is what the loader then serves from the cache.
#include "tests/mosaic/mosaic_fixture.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "mosaic/thumbnail_picture.h"
#include "mosaic/thumbnail_workers.h"

using namespace testing_mosaic;

namespace {

// A decoder that makes nothing and records the order of the pictures it was given.
struct Recorder {
    std::mutex mutex;
    std::vector<std::string> paths;

    ThumbnailWorkers::Decoder Decoder()
    {
        return [this](const ThumbnailJob& job) {
            const std::lock_guard lock(mutex);
            paths.push_back(job.path);
        };
    }
};

// One paused worker with a recording decoder, given to the mosaic.
ThumbnailWorkers* PausedWorkers(MosaicWnd& mosaic, Recorder& recorder)
{
    auto owned = std::make_unique<ThumbnailWorkers>(1, recorder.Decoder());
    ThumbnailWorkers* workers = owned.get();
    workers->SetPaused(true);
    mosaic.SetBackgroundDecoders(std::move(owned));
    return workers;
}

std::vector<ThumbnailJob> Jobs(std::initializer_list<const char*> paths)
{
    std::vector<ThumbnailJob> jobs;
    for (const char* path : paths)
        jobs.push_back({path, "", -1, -1, 0});
    return jobs;
}

// Spins until flag is set, at most 20 seconds; false when the time ran out.
bool WaitFor(const std::atomic<bool>& flag)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!flag && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    return flag;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(BackgroundDecodingOrder, VisibleCellsFirstThenTheRangeThenTheKeptPartAboveNearestFirst)
{
    struct Case {
        int first, last, firstVisible, lastVisible, keptFirst;
        std::vector<int> order;
    };
    const Case cases[] = {
        {0, 5, 0, 2, 0, {0, 1, 2, 3, 4, 5}},
        {0, 6, 3, 4, 0, {3, 4, 0, 1, 2, 5, 6}},
        {4, 7, 4, 5, 1, {4, 5, 6, 7, 3, 2, 1}},
        {2, 4, 3, 9, -3, {3, 4, 2, 1, 0}},  // visible past the range's end; nothing below 0
        {0, 3, -1, -1, 0, {0, 1, 2, 3}},    // nothing visible
        {5, 4, 0, 9, 0, {}},                // an empty range
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackgroundDecodingOrder(c.first, c.last, c.firstVisible, c.lastVisible, c.keptFirst), c.order)
            << c.first << ".." << c.last << " visible " << c.firstVisible << ".." << c.lastVisible;
}

TEST_F(MosaicTest, WorkersTakeTheVisibleCellsFirstAndFollowTheScrolling)
{
    WritePictures(300, 32, 24);
    mosaic->SetStoredSize(16, 12);
    Place(2 + 5 * 96 + 10, 263); // 5 columns, 4 rows visible, a cache window of 160
    Recorder recorder;
    ThumbnailWorkers* workers = PausedWorkers(*mosaic, recorder);
    mosaic->ShowFiles(Spec(), true);
    ASSERT_EQ(mosaic->cacheSize, 160);
    EXPECT_EQ(workers->Queued(), 161u);

    // Scrolled before any work began: the queue now starts at the new visible cells.
    SendMessage(mosaic->GetGridWindow(), WM_VSCROLL, MAKELPARAM(SB_THUMBTRACK, 20), 0);
    ASSERT_EQ(mosaic->firstVisible, 100);
    ASSERT_EQ(mosaic->lastVisible, 119);
    workers->SetPaused(false);
    workers->WaitIdle();
    std::vector<std::string> expected;
    for (int p : BackgroundDecodingOrder(100, 260, 100, 119, 20))
        expected.push_back(mosaic->GetPath(p));
    EXPECT_EQ(recorder.paths, expected);

    // A restart at the top while the view stays down: the visible cells still come first.
    recorder.paths.clear();
    workers->SetPaused(true);
    mosaic->StartLoading(0);
    workers->SetPaused(false);
    workers->WaitIdle();
    ASSERT_EQ(recorder.paths.size(), 161u);
    EXPECT_EQ(recorder.paths.front(), mosaic->GetPath(100));
    EXPECT_EQ(recorder.paths[19], mosaic->GetPath(119));
    EXPECT_EQ(recorder.paths[20], mosaic->GetPath(0));
}

TEST_F(MosaicTest, WorkersDropTheOldDirectorysWorkAndPauseWithTheLoader)
{
    WritePictures(30, 100, 75, "old");
    std::filesystem::create_directories(scratch / "new");
    for (int i = 0; i < 5; ++i)
        WriteBmp(scratch / ("new/n" + std::to_string(i) + ".bmp"), 100, 75);
    Place(600, 300);
    Recorder recorder;
    auto owned = std::make_unique<ThumbnailWorkers>(2, recorder.Decoder());
    ThumbnailWorkers* workers = owned.get();
    mosaic->SetBackgroundDecoders(std::move(owned));

    mosaic->SetStop(1); // the "..." pause holds the workers too
    mosaic->ShowFiles(Spec("old*.bmp"), true);
    EXPECT_EQ(workers->Queued(), 30u);
    mosaic->ShowFiles(scratch / "new/*.bmp", true);
    EXPECT_EQ(workers->Queued(), 5u);
    workers->WaitIdle();
    EXPECT_TRUE(recorder.paths.empty());
    mosaic->SetStop(0);
    workers->WaitIdle();
    ASSERT_EQ(recorder.paths.size(), 5u);
    for (const auto& path : recorder.paths)
        EXPECT_NE(path.find("/new/n"), std::string::npos) << path;

    // StopLoading drops what is queued.
    mosaic->SetStop(1);
    mosaic->StartLoading(0);
    mosaic->StopLoading();
    EXPECT_EQ(workers->Queued(), 0u);
}

TEST(ThumbnailWorkers, CancelAndTheEndWaitOnlyForThePicturesInProgress)
{
    std::atomic<int> begun{0};
    std::atomic<bool> release{false};
    std::unique_ptr<ThumbnailWorkers> workers;
    auto decoder = [&](const ThumbnailJob&) {
        ++begun;
        // The first picture is still being made when the queue is dropped.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!release && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
    };
    workers = std::make_unique<ThumbnailWorkers>(1, decoder);
    workers->Replace(std::vector<ThumbnailJob>(50));
    while (begun == 0)
        std::this_thread::yield();
    workers->Cancel();
    EXPECT_EQ(workers->Queued(), 0u);
    release = true;
    workers->WaitIdle();
    EXPECT_EQ(begun, 1);

    // The end: the queue goes at once and only the picture begun is waited for.
    release = false;
    begun = 0;
    workers->Replace(std::vector<ThumbnailJob>(50));
    while (begun == 0)
        std::this_thread::yield();
    ThumbnailWorkers* ending = workers.get();
    std::thread releaser([&] {
        // The job in progress ends once the end has dropped the queue (the object lives
        // until that job has ended).
        while (ending->Queued() != 0)
            std::this_thread::yield();
        release = true;
    });
    workers.reset();
    releaser.join();
    EXPECT_EQ(begun, 1);
}

TEST_F(MosaicTest, WhatTheWorkersMakeTheLoaderServesFromTheCacheByteForByte)
{
    WritePictures(12, 150, 110);
    Place(600, 300);
    mosaic->SetBackgroundDecoders(std::make_unique<ThumbnailWorkers>(4));
    int decodes = 0;
    int hits = 0;
    mosaic->SetThumbnailMaker([&](const ThumbnailRequest& request, std::int16_t* fromCache) {
        auto thumbnail = MakeThumbnail(request, fromCache);
        ++(*fromCache ? hits : decodes);
        return thumbnail;
    });
    mosaic->ShowFiles(Spec(), true);
    // Nothing of the loader ran yet: the workers alone make the cache files.
    while (true) {
        int made = 0;
        for (int i = 0; i < 12; ++i)
            made += std::filesystem::exists(CachePathFor(cacheRoot, mosaic->GetPath(i))) ? 1 : 0;
        if (made == 12)
            break;
        std::this_thread::yield();
    }
    std::map<std::string, std::string> byWorkers;
    for (int i = 0; i < 12; ++i) {
        const std::string tmb = CachePathFor(cacheRoot, mosaic->GetPath(i));
        byWorkers[tmb] = Bytes(tmb);
    }
    RunLoader();
    EXPECT_EQ(decodes, 0);
    EXPECT_EQ(hits, 12);
    EXPECT_EQ(RunLoader(), 0);

    // The loader alone makes the same files.
    for (const auto& [tmb, bytes] : byWorkers)
        std::filesystem::remove(tmb);
    mosaic->SetBackgroundDecoders(nullptr);
    mosaic->ShowFiles(Spec(), true);
    RunLoader();
    EXPECT_EQ(decodes, 12);
    for (const auto& [tmb, bytes] : byWorkers)
        EXPECT_TRUE(Bytes(tmb) == bytes) << tmb;
}

TEST(ThumbnailWorkers, AClaimedPictureIsLeftToTheLoader)
{
    Recorder recorder;
    ThumbnailWorkers workers(1, recorder.Decoder());
    workers.SetPaused(true);
    workers.Replace(Jobs({"a", "b", "c"}));
    {
        const auto claim = workers.ClaimPicture("b");
        EXPECT_EQ(workers.Queued(), 2u); // its queued job is dropped
        workers.Replace(Jobs({"b", "d"}));
        workers.SetPaused(false);
        workers.WaitIdle();
        EXPECT_EQ(recorder.paths, std::vector<std::string>{"d"}); // queued again, and skipped
    }
    // Once the claim has ended the picture is the workers' again.
    workers.Replace(Jobs({"b"}));
    workers.WaitIdle();
    EXPECT_EQ(recorder.paths, (std::vector<std::string>{"d", "b"}));
}

TEST(ThumbnailWorkers, AClaimWaitsForAWorkerMakingThatPictureAndForNoOther)
{
    std::atomic<bool> begun{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    ThumbnailWorkers workers(1, [&](const ThumbnailJob&) {
        begun = true;
        WaitFor(release);
        finished = true;
    });
    workers.Replace(Jobs({"a"}));
    ASSERT_TRUE(WaitFor(begun));
    {
        // Another picture: the claim does not wait.
        const auto other = workers.ClaimPicture("b");
        EXPECT_FALSE(finished);
    }
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    {
        const auto claim = workers.ClaimPicture("a");
        EXPECT_TRUE(finished); // the claim came back after the worker had made it
    }
    releaser.join();
}

TEST_F(MosaicTest, TheLoaderTakesThePicturesItMakesFromTheWorkersQueue)
{
    WritePictures(4, 150, 110);
    Place(600, 300);
    Recorder recorder;
    ThumbnailWorkers* workers = PausedWorkers(*mosaic, recorder);
    mosaic->ShowFiles(Spec(), true);
    ASSERT_EQ(workers->Queued(), 4u);
    Tick(); // decodes the first picture
    ASSERT_NE(mosaic->GetItem(0)->thumbnail(), nullptr);
    EXPECT_EQ(workers->Queued(), 3u);
    workers->SetPaused(false);
    workers->WaitIdle();
    EXPECT_EQ(recorder.paths, (std::vector<std::string>{mosaic->GetPath(1), mosaic->GetPath(2), mosaic->GetPath(3)}));
}

TEST_F(MosaicTest, TheLoaderWaitsForThePictureTheWorkersAreMakingAndNoPictureIsDecodedTwice)
{
    WritePictures(6, 150, 110);
    Place(600, 300);
    // The worker's first picture takes long: the loader reaches it while it is being made.
    std::atomic<bool> begun{false};
    std::atomic<bool> release{false};
    std::mutex mutex;
    std::map<std::string, int> decodes;
    auto owned = std::make_unique<ThumbnailWorkers>(1, [&](const ThumbnailJob& job) {
        if (!begun.exchange(true))
            WaitFor(release);
        {
            const std::lock_guard lock(mutex);
            ++decodes[job.path];
        }
        MakeThumbnailCacheFile(job);
    });
    ThumbnailWorkers* workers = owned.get();
    mosaic->SetBackgroundDecoders(std::move(owned));
    int loaderDecodes = 0;
    mosaic->SetThumbnailMaker([&](const ThumbnailRequest& request, std::int16_t* fromCache) {
        auto thumbnail = MakeThumbnail(request, fromCache);
        if (!*fromCache) {
            ++loaderDecodes;
            const std::lock_guard lock(mutex);
            ++decodes[request.path];
        }
        return thumbnail;
    });
    mosaic->ShowFiles(Spec(), true);
    ASSERT_TRUE(WaitFor(begun));
    const std::string first = mosaic->GetPath(0);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    RunLoader();
    releaser.join();
    workers->WaitIdle();

    const std::lock_guard lock(mutex);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(mosaic->GetItem(i)->thumbnail(), nullptr) << i;
        EXPECT_EQ(decodes[mosaic->GetPath(i)], 1) << mosaic->GetPath(i);
    }
    // The worker made the first picture; the loader read its cache file.
    EXPECT_EQ(decodes[first], 1);
    EXPECT_LT(loaderDecodes, 6);
}
