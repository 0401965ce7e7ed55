#include "engine/ScoreState.h"

#include <algorithm>

ScoreState Scores;
ScoringKey::Answer AnswerFlag = ScoringKey::Answer::No;

void ScoreState::reset()
{
    *this = ScoreState{};
}

void ScoreState::scoreAnswer(int questionNumber, ScoringKey::Answer answer)
{
    using ScoringKey::Scale;
    for (const ScoringKey::KeySet &set : ScoringKey::keySets()) {
        if (set.scoringAnswer != answer
            || std::find(set.questions.begin(), set.questions.end(), questionNumber) == set.questions.end())
            continue;
        switch (set.scale) {
        case Scale::Lie: ++LOG; break;
        case Scale::BehaviouralRegulation: ++PR; break;
        case Scale::CommunicativePotential: ++KP; break;
        case Scale::MoralNormativity: ++MN; break;
        }
    }
}

void ScoreState::finish()
{
    Leg4 = PR + KP + MN;
    Leg4Sten = ScoringKey::sten(ScoringKey::Leg4Stens, Leg4);
    PRSten = ScoringKey::sten(ScoringKey::PRStens, PR);
    KPSten = ScoringKey::sten(ScoringKey::KPStens, KP);
    MNSten = ScoringKey::sten(ScoringKey::MNStens, MN);
    Leg4Grup = ScoringKey::group(Leg4Sten);
}
