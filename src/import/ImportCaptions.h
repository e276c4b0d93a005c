#pragma once

#include "model/Date.h"
#include "model/Region.h"

#include <string>

namespace sorenta {

// The progress captions: " 東京" CR LF " 2003/11/13を調査中", and " 東京" CR LF " 2003/11/13-5を編集中".
std::string SurveyingCaption(RegionIndex region, const Date& day);
std::string EditingCaption(RegionIndex region, const Date& day, int startHour);

}  // namespace sorenta
