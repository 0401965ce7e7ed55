#pragma once

#include "ui/look/BuiltInPictures.h"

// The start window's emblem and button pictures (ui/look/icons/card_*.png) by name: "emblem",
// "person", "results", "start".
extern const BuiltInPictures::Table CardPictures;
