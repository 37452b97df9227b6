// Leaving a clause out of a text to speak, for a part of it that may not be
// said (a masked code).
//
// A clause ends at a clause mark (a comma, semicolon, colon, "、", an em
// dash, or an en dash between blanks), a sentence at a sentence mark (a full stop, question or
// exclamation mark, an ellipsis, or a line feed), in either script; marks
// that follow one another are one, and an ASCII mark ends a clause only
// before white space, at the end of the text or beside a character outside
// ASCII ("登录,验证码"): "10:30", "2.5" and "1,000" stay whole. A clause
// that ends in a colon goes with the clause after it ("Code: ••••••"), and
// an aside in brackets ("(...)", "（...）") is left out on its own with the
// white space before it.
//
//   without_clauses_holding("A new sign-in from Linux; your code is ••••••.", "••••••")
//     == "A new sign-in from Linux."
//   without_clauses_holding("New sign-in. If it was you, the code is ••••••.", "••••••")
//     == "New sign-in."
#ifndef TOVU_DOMAIN_SPOKEN_CLAUSES_H_
#define TOVU_DOMAIN_SPOKEN_CLAUSES_H_

#include <string>
#include <string_view>
#include <vector>

namespace tovu::domain::spoken {

// `text` without each clause that holds `part`, trimmed of white space: a
// sentence that loses its last clause ends with that clause's sentence
// mark, one that loses every clause goes whole. A clause that states a
// condition ("if it was you", "如非本人操作") goes with what it conditions:
// the clause after it in its sentence, or the one before it when it ends
// the sentence. Empty when nothing is left; the text as it is (trimmed)
// when no clause holds `part`.
std::string without_clauses_holding(std::string_view text, std::string_view part);

// The clauses of `text`, sentence by sentence, parted as above: each the
// words of one clause (a slice of `text`) without its marks and the white
// space around it; one that ends in a colon stands apart from the clause
// after it.
std::vector<std::vector<std::string_view>> sentences_of(std::string_view text);

}  // namespace tovu::domain::spoken

#endif  // TOVU_DOMAIN_SPOKEN_CLAUSES_H_
