// The constants of the scene file format: the model numbers that mean
// something of their own and the units of its coordinates. The converter that
// writes scene files and every tool that reads them include this header, so
// each fact is stated here once.
#pragma once

namespace scenefile {

// The start element's model. The converter turns and moves the whole scene
// around the last one it meets; scene2svg rings every one in red, the web
// page pins it.
constexpr int start_model = 8;

// The leading object line, the first of every converted scene: this model
// at the default offsets, "118 z x y 0 0 0.000 1 0".
constexpr int leading_model = 118;

// Behind every object of `model_with_companion` the converter writes one of
// `companion_model`, 11.25 scene units higher: "133 z+11.25 x y 0 0 angle 3 0".
constexpr int model_with_companion = 99;
constexpr int companion_model = 133;
constexpr double companion_height = 11.25;

// Scene units per track unit: the converter scales every position by it.
constexpr double units_per_track_unit = 16;

// One cell of the track grid, two track units wide, in scene units.
constexpr double cell_size = 2 * units_per_track_unit;

} // namespace scenefile
