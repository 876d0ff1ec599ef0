// The background decoders of a mosaic: the visible cells first, the queue following the
// scroll position, cancelled with the directory, paused with the loader; the loader takes
// what they finish, never decodes what they can make and never waits for them.
#include "tests/mosaic/mosaic_fixture.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "mosaic/decoder_pool.h"
#include "mosaic/thumbnail_picture.h"
#include "mosaic/thumbnail_workers.h"
#include "tests/support/wmf_builder.h"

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
            return ThumbnailResult{};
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

// Counts the thumbnails the loader makes on the window thread, by path.
struct HereCounter {
    std::vector<std::string> paths;
    ThumbnailMaker Maker()
    {
        return [this](const ThumbnailRequest& request, std::int16_t* fromCache) {
            paths.push_back(request.path);
            return MakeThumbnail(request, fromCache);
        };
    }
};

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
        {2, 4, 3, 9, -3, {3, 4, 2, 1, 0}}, // visible past the range's end; nothing below 0
        {0, 3, -1, -1, 0, {0, 1, 2, 3}},   // nothing visible
        {5, 4, 0, 9, 0, {}},               // an empty range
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
    ASSERT_EQ(mosaic->Loader().cacheSize, 160);
    EXPECT_EQ(workers->Queued(), 161u);

    // Scrolled before any work began: the queue now starts at the new visible cells.
    SendMessage(mosaic->GetGridWindow(), WM_VSCROLL, MAKELPARAM(SB_THUMBTRACK, 20), 0);
    ASSERT_EQ(mosaic->Geometry().firstVisible, 100);
    ASSERT_EQ(mosaic->Geometry().lastVisible, 119);
    workers->SetPaused(false);
    workers->WaitIdle();
    std::vector<std::string> expected;
    for (int p : BackgroundDecodingOrder(100, 260, 100, 119, 20))
        expected.emplace_back(mosaic->GetPath(p));
    EXPECT_EQ(recorder.paths, expected);

    // A restart at the top while the view stays down: what is finished and not taken yet
    // is not made again; the rest follows in the new order.
    recorder.paths.clear();
    workers->SetPaused(true);
    mosaic->StartLoading(0);
    workers->SetPaused(false);
    workers->WaitIdle();
    expected.clear();
    for (int p = 0; p < 20; ++p)
        expected.emplace_back(mosaic->GetPath(p));
    EXPECT_EQ(recorder.paths, expected);

    // Scrolled down again with a new directory: the visible cells come first.
    recorder.paths.clear();
    workers->SetPaused(true);
    mosaic->ShowFiles(Spec(), true);
    SendMessage(mosaic->GetGridWindow(), WM_VSCROLL, MAKELPARAM(SB_THUMBTRACK, 20), 0);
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
        WaitFor(release);
        return ThumbnailResult{};
    };
    std::vector<ThumbnailJob> fifty;
    for (int i = 0; i < 50; ++i)
        fifty.push_back({std::string("p").append(std::to_string(i)), "", -1, -1, 0});
    workers = std::make_unique<ThumbnailWorkers>(1, decoder);
    workers->Replace(fifty);
    while (begun == 0)
        std::this_thread::yield();
    workers->Cancel();
    EXPECT_EQ(workers->Queued(), 0u);
    release = true;
    workers->WaitIdle();
    EXPECT_EQ(begun, 1);
    EXPECT_FALSE(workers->Take("p0")) << "what a cancelled job finishes is dropped";

    // The end: the queue goes at once and only the picture begun is waited for.
    release = false;
    begun = 0;
    workers->Replace(fifty);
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

TEST(ThumbnailWorkers, OnTheSharedPoolTheEndDoesNotWaitForThePictureBeingMade)
{
    // The pool outlives the workers, as the program's shared pool outlives a mosaic.
    const auto pool = std::make_shared<DecoderPool>(1);
    std::atomic<bool> begun{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    auto workers = std::make_unique<ThumbnailWorkers>(pool, [&](const ThumbnailJob&) {
        begun = true;
        WaitFor(release);
        finished = true;
        return ThumbnailResult{};
    });
    workers->Replace(Jobs({"a", "b"}));
    ASSERT_TRUE(WaitFor(begun));
    workers.reset(); // a mosaic closed (or the program quit) while "a" is being decoded
    EXPECT_FALSE(finished) << "the end waited for the decode";
    release = true;
    pool->WaitForRunningJobs();
    EXPECT_TRUE(finished);
}

TEST(ThumbnailWorkers, AFinishedPictureIsHandedOverOnceAndNotMadeAgain)
{
    std::atomic<int> made{0};
    ThumbnailWorkers workers(2, [&](const ThumbnailJob&) {
        ++made;
        return ThumbnailResult{nullptr, 1};
    });
    workers.Replace(Jobs({"a", "b"}));
    workers.WaitIdle();
    // Wanted again (a scroll restarts the loader): nothing is made twice.
    workers.Replace(Jobs({"b", "a"}));
    workers.Ensure({"a", "", -1, -1, 0});
    workers.WaitIdle();
    EXPECT_EQ(made, 2);
    const auto a = workers.Take("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->fromCache, 1);
    EXPECT_FALSE(workers.Take("a"));
    // A finished picture that is no longer wanted is dropped with the old queue.
    workers.Replace(Jobs({"c"}));
    workers.WaitIdle();
    EXPECT_FALSE(workers.Take("b"));
    EXPECT_TRUE(workers.Take("c"));
    EXPECT_EQ(made, 3);
}

TEST(ThumbnailWorkers, APictureWantedAtAnotherStoredSizeIsMadeAgain)
{
    std::mutex mutex;
    std::vector<int> madeAt;
    std::atomic<bool> begun{false};
    std::atomic<bool> release{false};
    ThumbnailWorkers workers(1, [&](const ThumbnailJob& job) {
        if (!begun.exchange(true))
            WaitFor(release);
        const std::lock_guard lock(mutex);
        madeAt.push_back(job.storedCx);
        return ThumbnailResult{nullptr, job.storedCx};
    });
    const auto at = [](const char* path, std::int16_t cx) { return ThumbnailJob{path, "", cx, cx, 0}; };
    workers.Replace({at("a", 80), at("b", 80)});
    ASSERT_TRUE(WaitFor(begun));
    // "a" is being made at 80 and "b" waits: both are now wanted at 79.
    workers.Replace({at("a", 79), at("b", 79)});
    release = true;
    workers.WaitIdle();
    const auto a = workers.Take("a");
    const auto b = workers.Take("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->fromCache, 79) << "the thumbnail made at 80 was not handed over";
    EXPECT_EQ(b->fromCache, 79);
    // A finished one is made again too.
    workers.Replace({at("c", 80)});
    workers.WaitIdle();
    workers.Replace({at("c", 79)});
    workers.WaitIdle();
    const auto c = workers.Take("c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->fromCache, 79);
    const std::lock_guard lock(mutex);
    EXPECT_EQ(madeAt, (std::vector<int>{80, 79, 79, 80, 79}));
}

namespace {

// Ticks as timer 2 would, letting the workers finish between ticks, until the loader stops.
void LoadWithWorkers(MosaicWnd& mosaic, ThumbnailWorkers& workers)
{
    for (int ticks = 0; mosaic.Loader().timerRunning && ticks < 10000; ++ticks) {
        workers.WaitIdle();
        SendMessage(mosaic.GetGridWindow(), WM_TIMER, kLoaderTimer, 0);
    }
}

} // namespace

TEST_F(MosaicTest, TheLoaderTakesWhatTheWorkersMadeAndDecodesNothingItself)
{
    WritePictures(12, 150, 110);
    Place(600, 300);
    auto owned = std::make_unique<ThumbnailWorkers>(4);
    ThumbnailWorkers* workers = owned.get();
    mosaic->SetBackgroundDecoders(std::move(owned));
    HereCounter here;
    mosaic->SetThumbnailMaker(here.Maker());
    mosaic->ShowFiles(Spec(), true);
    LoadWithWorkers(*mosaic, *workers);
    EXPECT_TRUE(here.paths.empty()) << here.paths.size() << " made on the window thread";
    std::map<std::string, std::string> byWorkers;
    for (int i = 0; i < 12; ++i) {
        const SlideFile* item = mosaic->GetItem(i);
        ASSERT_NE(item->thumbnail(), nullptr) << i;
        EXPECT_EQ(item->displayCx, 80) << i;
        EXPECT_EQ(item->thumbnail()->hwnd, mosaic->GetGridWindow()) << "owned by the grid as the loader's are";
        const std::string tmb = CachePathFor(cacheRoot, mosaic->GetPath(i));
        byWorkers[tmb] = Bytes(tmb);
        EXPECT_FALSE(byWorkers[tmb].empty()) << tmb;
    }

    // The loader alone makes the same cache files.
    for (const auto& [tmb, bytes] : byWorkers)
        std::filesystem::remove(tmb);
    mosaic->SetBackgroundDecoders(nullptr);
    mosaic->ShowFiles(Spec(), true);
    RunLoader();
    EXPECT_EQ(here.paths.size(), 12u);
    for (const auto& [tmb, bytes] : byWorkers)
        EXPECT_TRUE(Bytes(tmb) == bytes) << tmb;
}

TEST_F(MosaicTest, TheLoaderNeverWaitsForAPictureTheWorkersAreMaking)
{
    WritePictures(3, 150, 110);
    Place(600, 300);
    std::atomic<bool> begun{false};
    std::atomic<bool> release{false};
    std::atomic<int> made{0};
    auto owned = std::make_unique<ThumbnailWorkers>(1, [&](const ThumbnailJob& job) {
        if (!begun.exchange(true))
            WaitFor(release); // the first picture takes long
        ++made;
        return DecodeThumbnailJob(job);
    });
    ThumbnailWorkers* workers = owned.get();
    mosaic->SetBackgroundDecoders(std::move(owned));
    HereCounter here;
    mosaic->SetThumbnailMaker(here.Maker());
    mosaic->ShowFiles(Spec(), true);
    ASSERT_TRUE(WaitFor(begun));
    for (int tick = 0; tick < 5; ++tick)
        Tick();
    // The ticks came back while the first picture was still being made, and took nothing
    // out of order.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(mosaic->GetItem(0)->thumbnail(), nullptr);
    EXPECT_TRUE(mosaic->Loader().timerRunning);
    EXPECT_TRUE(here.paths.empty());
    release = true;
    LoadWithWorkers(*mosaic, *workers);
    EXPECT_EQ(made, 3) << "each picture is made once";
    EXPECT_TRUE(here.paths.empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(mosaic->GetItem(i)->thumbnail(), nullptr) << i;
}

TEST_F(MosaicTest, WithTheWorkersTheLoaderKeepsTheOrderAndRemovesUnreadablePictures)
{
    WritePictures(4);
    scratch.Write("pic001.bmp", "not a picture at all");
    Place(600, 300);
    // The workers finish the last picture first.
    std::atomic<bool> lastDone{false};
    auto owned = std::make_unique<ThumbnailWorkers>(1, [&](const ThumbnailJob& job) {
        if (job.path.ends_with("pic003.bmp"))
            lastDone = true;
        return DecodeThumbnailJob(job);
    });
    ThumbnailWorkers* workers = owned.get();
    workers->SetPaused(true);
    mosaic->SetBackgroundDecoders(std::move(owned));
    mosaic->ShowFiles(Spec(), true);
    workers->Replace({mosaic->GetItem(3) ? ThumbnailJob{mosaic->GetPath(3), cacheRoot, 80, 60, 0} : ThumbnailJob{}});
    workers->SetPaused(false);
    ASSERT_TRUE(WaitFor(lastDone));
    workers->WaitIdle();
    Tick();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mosaic->GetItem(i)->thumbnail(), nullptr) << "taken in display order only: " << i;

    LoadWithWorkers(*mosaic, *workers);
    ASSERT_EQ(mosaic->GetCount(), 3);
    EXPECT_STREQ(mosaic->GetPath(1), (scratch / "pic002.bmp").c_str());
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(mosaic->GetItem(i)->thumbnail(), nullptr) << i;
    EXPECT_TRUE(std::filesystem::exists(scratch / "pic001.bmp"));
    EXPECT_EQ(mosaic->Contents().displayList->Count(), 3);
}

TEST_F(MosaicTest, OnlyTheTypesDrawnThroughADeviceContextAreMadeOnTheWindowThreadOnePerTick)
{
    WritePictures(3);
    scratch.Write("notes.txt", "text");
    const auto wmf = testing_wmf::WmfBuilder().File(0, 0, 1440, 1440, 1440);
    WriteWholeFile(scratch / "shape.wmf", wmf);
    Place(600, 300);
    auto owned = std::make_unique<ThumbnailWorkers>(2);
    ThumbnailWorkers* workers = owned.get();
    mosaic->SetBackgroundDecoders(std::move(owned));
    HereCounter here;
    mosaic->SetThumbnailMaker(here.Maker());
    mosaic->ShowFiles(Spec("*"), true);
    ASSERT_EQ(mosaic->GetCount(), 5);
    workers->WaitIdle();
    // Sorted by name: notes.txt, pic000 … pic002, shape.wmf.
    Tick();
    EXPECT_EQ(here.paths, std::vector<std::string>{scratch / "notes.txt"}) << "one per tick";
    EXPECT_EQ(mosaic->GetItem(1)->thumbnail(), nullptr);
    Tick(); // the three pictures the workers made, and the metafile
    EXPECT_NE(mosaic->GetItem(3)->thumbnail(), nullptr);
    LoadWithWorkers(*mosaic, *workers);
    EXPECT_EQ(here.paths, (std::vector<std::string>{scratch / "notes.txt", scratch / "shape.wmf"}));
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(mosaic->GetItem(i)->thumbnail(), nullptr) << i;
}

TEST_F(MosaicTest, AFileWhoseContentIsDrawnThroughADeviceContextIsMadeOnTheWindowThreadAndStays)
{
    // An icon named as a PNG: the workers find it needs a device context.
    std::filesystem::copy_file(std::string(VELLUMI_BINARY_DIR) + "/share/vellumi/flower.ico", scratch / "pic000.png");
    WriteBmp(scratch / "pic001.png", 100, 75); // a BMP named as a PNG: read by its content
    Place(600, 300);
    auto owned = std::make_unique<ThumbnailWorkers>(1);
    ThumbnailWorkers* workers = owned.get();
    mosaic->SetBackgroundDecoders(std::move(owned));
    HereCounter here;
    mosaic->SetThumbnailMaker(here.Maker());
    mosaic->ShowFiles(Spec("*.png"), true);
    ASSERT_EQ(mosaic->GetCount(), 2);
    LoadWithWorkers(*mosaic, *workers);
    ASSERT_EQ(mosaic->GetCount(), 2) << "neither was taken for unreadable";
    EXPECT_EQ(here.paths, std::vector<std::string>{scratch / "pic000.png"});
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(mosaic->GetItem(i)->thumbnail(), nullptr) << i;
        EXPECT_EQ(mosaic->GetItem(i)->thumbnail()->valid, 1) << i;
    }
}

TEST(DecoderPool, QueuesShareTheThreadsTakeTurnsAndPauseApart)
{
    auto pool = std::make_shared<DecoderPool>(2);
    EXPECT_EQ(pool->Threads(), 2);
    DecoderQueue main(pool);
    DecoderQueue strip(pool);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::mutex mutex;
    std::vector<std::string> order;
    const auto job = [&](const std::string& name) {
        return DecoderQueue::Job{name, [&, name] {
                                     const int now = ++running;
                                     int seen = most;
                                     while (now > seen && !most.compare_exchange_weak(seen, now)) {
                                     }
                                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                     {
                                         const std::lock_guard lock(mutex);
                                         order.push_back(name);
                                     }
                                     --running;
                                 }};
    };
    main.SetPaused(true);
    strip.SetPaused(true);
    std::vector<DecoderQueue::Job> many;
    for (int i = 0; i < 20; ++i)
        many.push_back(job(std::string("m").append(std::to_string(i))));
    main.Replace(std::move(many));
    strip.Add(job("s0"));
    strip.Add(job("s1"));
    // A paused queue holds only itself.
    strip.SetPaused(false);
    strip.WaitIdle();
    std::sort(order.begin(), order.end()); // the two ran side by side
    EXPECT_EQ(order, (std::vector<std::string>{"s0", "s1"}));
    strip.Add(job("s2"));
    main.SetPaused(false);
    main.WaitIdle();
    strip.WaitIdle();
    EXPECT_LE(most, 2) << "never more threads than the pool has, over both queues";
    const auto s2 = std::find(order.begin(), order.end(), "s2");
    ASSERT_NE(s2, order.end());
    EXPECT_LT(s2 - order.begin(), 8) << "the strip's job did not wait for the main queue's twenty";
    EXPECT_TRUE(main.Remove("nothing") == false);
}

TEST(DecoderPool, TheDefaultLeavesOneCoreForTheWindow)
{
    const int cores = OnlineCores(1024);
    EXPECT_EQ(DefaultDecoderThreads(), std::max(1, cores - 1));
    EXPECT_EQ(SharedDecoderPool().get(), SharedDecoderPool().get());
    EXPECT_EQ(SharedDecoderPool()->Threads(), DefaultDecoderThreads());
}
