#pragma once

#include "engine/ScoringKey.h"

// The scores of the one examination in progress, under the names the result table uses.
struct ScoreState
{
    int LOG = 0;
    int PR = 0;
    int KP = 0;
    int MN = 0;
    int Leg4 = 0;
    int PRSten = 0;
    int KPSten = 0;
    int MNSten = 0;
    int Leg4Sten = 0;
    int Leg4Grup = 0;

    void reset();
    // Applies the key to one answer; a number outside 1..165 scores nothing.
    void scoreAnswer(int questionNumber, ScoringKey::Answer answer);
    // Leg4, the four stens and the adaptation group from the raw scores.
    void finish();
};

// The process-wide score state and answer flag of the examination in progress.
extern ScoreState Scores;
extern ScoringKey::Answer AnswerFlag;
