// The field tables of the speech records, for records that nest them (the
// settings document reads and writes its `speech` key with
// speech_settings_table()).
//
// Keys in declaration order; unknown keys are skipped at every level; a
// missing key takes the record's default except the two profile maps, which
// read as empty; an array is read by position and may be shorter than the
// record but not longer ("invalid length N, expected fewer elements in
// array", from text too). Optional texts and empty profile maps and rule
// lists are left out when written.
#ifndef TOVU_DOMAIN_MODEL_SPEECH_FORMAT_H_
#define TOVU_DOMAIN_MODEL_SPEECH_FORMAT_H_

#include "domain/model/speech/openai.h"
#include "domain/model/speech/pronunciation.h"
#include "domain/model/speech/settings.h"
#include "domain/record/table.h"

namespace tovu::domain::model::speech {

const record::Table<SpeechSettings>& speech_settings_table();
const record::Table<SpeechProfile>& speech_profile_table();
const record::Table<PronunciationDictionary>& pronunciation_dictionary_table();
const record::Table<PronunciationRule>& pronunciation_rule_table();
const record::Table<OpenAiSpeechSettings>& openai_speech_settings_table();
const record::Table<OpenAiVoiceProfile>& openai_voice_profile_table();

}  // namespace tovu::domain::model::speech

#endif  // TOVU_DOMAIN_MODEL_SPEECH_FORMAT_H_
