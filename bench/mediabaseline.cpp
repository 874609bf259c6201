/*
 * Decodes H.264 access units with libavcodec, scales the pictures to BGRA with libswscale, and
 * measures the CPU and wall time this takes. run() opens one Decoder per stream before it reads
 * its clocks, then gives each stream one unit per round, all on the calling thread. A Decoder
 * keeps its codec context, frame, scaler and output buffer from unit to unit, so their set-up is
 * not repeated for each picture.
 */
#include "mediabaseline.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include <sys/resource.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace MediaBaseline {

namespace {

struct Decoder
{
    Decoder() = default;
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    AVCodecContext *context = nullptr;
    AVFrame *frame = nullptr;
    SwsContext *scaler = nullptr;
    uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;

    // Each of these calls accepts null, so a Decoder whose open() stopped half way can still be
    // destroyed.
    ~Decoder()
    {
        sws_freeContext(scaler);
        av_free(pixels);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }

    bool open()
    {
        const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        context = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!context)
            return false;
        // One codec thread keeps the decoding work on the thread that calls run().
        context->thread_count = 1;
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_LOW_DELAY;
        context->flags2 |= AV_CODEC_FLAG2_FAST;
        frame = av_frame_alloc();
        return frame && avcodec_open2(context, codec, nullptr) >= 0;
    }

    long scale(int targetWidth)
    {
        // Keeps the source's aspect ratio and rounds down: 1280x720 at width 1066 gives 599.6, so
        // 599 lines.
        const int targetHeight = int(std::floor(float(targetWidth) / (float(frame->width) / float(frame->height))));
        // Made from the first picture and then reused, so one Decoder serves one source size,
        // pixel format and target width.
        if (!scaler) {
            scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), targetWidth,
                                    targetHeight, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
            pixels = static_cast<uint8_t *>(av_malloc(size_t(4) * targetWidth * targetHeight));
            width = targetWidth;
            height = targetHeight;
        }
        uint8_t *planes[4] = {pixels, nullptr, nullptr, nullptr};
        int lineSizes[4] = {4 * width, 0, 0, 0};
        // sws_scale returns the number of lines written; a picture counts only if all of them
        // were.
        return sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, lineSizes) == height ? 1
                                                                                                          : 0;
    }

    long decode(const Unit &unit, int targetWidth)
    {
        AVPacket packet = {};
        packet.data = const_cast<uint8_t *>(unit.data());
        // The unit ends in padding that the decoder may read but must not take as data.
        packet.size = int(unit.size()) - AV_INPUT_BUFFER_PADDING_SIZE;
        long frames = 0;
        int status = avcodec_send_packet(context, &packet);
        // One unit may give no picture or several; a negative status means that more input is
        // needed or that decoding failed.
        while (status >= 0) {
            status = avcodec_receive_frame(context, frame);
            if (status < 0)
                break;
            frames += scale(targetWidth);
            av_frame_unref(frame);
        }
        return frames;
    }
};

} // namespace

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system time, summed over all threads of the process.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Result run(const std::vector<Unit> &units, int streams, int framesPerStream, int targetWidth, int paceMs)
{
    Result result;
    std::vector<std::unique_ptr<Decoder>> decoders;
    for (int i = 0; i < streams; ++i) {
        decoders.push_back(std::make_unique<Decoder>());
        if (!decoders.back()->open())
            return result;
    }
    const double cpuStart = processCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    auto due = std::chrono::steady_clock::now();
    for (int i = 0; i < framesPerStream; ++i) {
        for (const std::unique_ptr<Decoder> &decoder : decoders)
            result.frames += decoder->decode(units[size_t(i) % units.size()], targetWidth);
        if (paceMs > 0) {
            // Counted from the last due time, not from now, so a late round is caught up: with a
            // 40 ms pace, a round ending at 50 ms is followed at once by the next, which is due at
            // 80 ms.
            due += std::chrono::milliseconds(paceMs);
            std::this_thread::sleep_until(due);
        }
    }
    result.cpuSeconds = processCpuSeconds() - cpuStart;
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    result.ok = true;
    return result;
}

} // namespace MediaBaseline
