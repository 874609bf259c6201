#ifndef MEDIABASELINE_H
#define MEDIABASELINE_H

#include <cstdint>
#include <vector>

// The reference the media pipeline is measured against: the same access
// units decoded and scaled with plain libavcodec and libswscale on one
// thread, with the decoder flags and output size of the pipeline, no Qt.
namespace MediaBaseline {

typedef std::vector<uint8_t> Unit; // one access unit, zero-padded for the decoder

struct Result
{
    long frames = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    bool ok = false;
};

// Decodes `framesPerStream` units (looping over `units`) for each of
// `streams` decoders in turn, scaling every picture to BGRA at targetWidth.
// With a pace, one unit of every stream is taken per interval, as a camera
// delivers them; without, as fast as possible.
Result run(const std::vector<Unit> &units, int streams, int framesPerStream, int targetWidth, int paceMs = 0);

double processCpuSeconds();

} // namespace MediaBaseline

#endif // MEDIABASELINE_H
