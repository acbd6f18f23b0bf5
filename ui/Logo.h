#pragma once
#include <QImage>

// The tool's logo, 246 x 51 pixels, 24 bits per pixel, drawn at run time: a
// smooth wave on the left that turns into coarse steps, beside the name.
QImage MakeLogoImage();
