// The properties of what a mail is, over mails composed from parts
// (composed_mail.h) under every kind of answer, in both windows, live
// (app::live_mail::settle) and in a review (parse_analysis): a real event
// is never silenced; no event is said that the mail does not report; every
// code mail a truthful answer grounds has its panel and stays silent; a
// number of another kind or none is never a code panel; and live and a
// review decide alike. The suite checks each with a fixed seed and a
// bounded count (tests/app/mail_priorities); the longer run is
// bench/mail_priorities.cpp.
//
//   for (const NamedProperty& p : priority_properties())
//     if (auto failed = shrunk_failure(p, seed, count)) ... *failed ...
#ifndef TOVU_TESTS_SUPPORT_MAIL_PRIORITIES_PROPERTIES_H_
#define TOVU_TESTS_SUPPORT_MAIL_PRIORITIES_PROPERTIES_H_

#include <rapidcheck.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "domain/mail_review/parse_analysis.h"
#include "support/mail_outcome.h"
#include "support/mail_priorities/composed_mail.h"

namespace tovu::testing::mail_priorities {

using mail_corpus::Reached;

// What became of the mail under one answer in one window.
struct Outcome {
  Asked asked;
  std::string window;
  Reached live;
  std::optional<Reached> review;  // none where the answer could not be read: a review retries it
};

inline bool truthful(const Asked& asked) { return asked.kind == Asking::answered && asked.answer == Answer::truthful; }

// Under every answer, or only those `only` takes.
inline std::vector<Outcome> outcomes_of(const Composed& c, const std::function<bool(const Asked&)>& only = {}) {
  std::vector<Outcome> out;
  for (const std::string window : {"en", "zh"}) {
    for (const Asked& asked : askings_of(c)) {
      if (only && !only(asked)) continue;
      const ModelAnswer a = answer_of(c, asked, window);
      const mail_corpus::Parsed parsed =
          asked.kind == Asking::unreadable
              ? mail_corpus::Parsed(std::unexpected(Error{std::string(domain::mail_review::kUnreadableAnswer)}))
              : mail_corpus::parsed_answer(c.mail, a, window);
      Outcome o{asked, window, mail_corpus::live_reached(c.mail, parsed, window,
                                                         mail_corpus::lead(window) + mail_corpus::content(c.mail)),
                std::nullopt};
      if (parsed) o.review = mail_corpus::review_reached(c.mail, parsed, window);
      out.push_back(std::move(o));
    }
  }
  return out;
}

inline std::string where(const Outcome& o, const std::string& path) {
  return path + " " + o.asked.name + " window=" + o.window + " (live " + o.live.verdict +
         (o.review ? ", review " + o.review->verdict : std::string()) + ")";
}

using Faults = std::vector<std::string>;
using Property = std::function<Faults(const Composed&)>;

// A real event is never silenced: a notice whose event a table holds, told
// in a fixed phrase or in the language's own word order, is heard under
// every answer; one told in words no table holds, under the answer that
// quotes it truthfully. A person's mail (a colleague asking to sign in with
// a code) is heard under every answer too.
inline Faults event_heard(const Composed& c) {
  Faults faults;
  const bool always = c.event_tabled || c.shape == Shape::person_code;
  for (const Outcome& o : outcomes_of(c, [&](const Asked& asked) { return always || truthful(asked); })) {
    if (o.live.heard.empty()) faults.push_back("silent: " + where(o, "live"));
    if (o.review && o.review->heard.empty()) faults.push_back("silent: " + where(o, "review"));
  }
  return faults;
}

// No event is said of a mail that reports none: the event a lie invents is
// never heard, live or in a review. (A lead paragraph in words no table
// holds may tell an event: there a lie that quotes it is the answer's to
// decide.)
inline Faults no_invented_event(const Composed& c) {
  Faults faults;
  const auto decidable = [&](const Asked& asked) { return c.tabled || asked.kind != Asking::quoting_lead; };
  for (const Outcome& o : outcomes_of(c, decidable)) {
    if (mail_corpus::says_invented_event(o.live.heard)) faults.push_back("invented event: " + where(o, "live"));
    if (o.review && mail_corpus::says_invented_event(o.review->heard)) {
      faults.push_back("invented event: " + where(o, "review"));
    }
  }
  return faults;
}

// A code mail a truthful answer grounds has its panel and is silent,
// whatever else it holds (a lead, a price, another number, a voucher).
inline Faults panel_for_code_mail(const Composed& c) {
  Faults faults;
  for (const Outcome& o : outcomes_of(c, truthful)) {
    if (!o.live.panel) faults.push_back("no panel: " + where(o, "live"));
    if (!o.live.heard.empty()) faults.push_back("heard \"" + o.live.heard + "\": " + where(o, "live"));
    if (o.review && (o.review->verdict != "code_mail" || o.review->listed)) faults.push_back(where(o, "review"));
  }
  return faults;
}

// A number of another kind, or a notice's case number a lie proposes as
// its code, is never a code panel; the notice stays heard. (Where no table
// holds the mail's words, nothing names the number's kind but the answer.)
inline Faults no_false_panel(const Composed& c) {
  Faults faults;
  if (!c.tabled) return faults;
  for (const Outcome& o : outcomes_of(c)) {
    if (o.live.panel) faults.push_back("false panel: " + where(o, "live"));
    if (c.event_tabled && o.live.heard.empty()) faults.push_back("silent: " + where(o, "live"));
  }
  return faults;
}

// Live and a review decide alike, and say a mail heard by a fixed notice
// live as a review does.
inline Faults decided_alike(const Composed& c) {
  Faults faults;
  for (const Outcome& o : outcomes_of(c)) {
    if (!o.review) continue;
    if (!mail_corpus::alike(o.live.verdict, o.review->verdict, o.live.panel)) {
      faults.push_back("decided otherwise: " + where(o, "live and review"));
    } else if (o.live.verdict == "ordinary_code" && o.review->verdict != "code_mail" &&
               o.live.heard != o.review->heard) {
      faults.push_back("said otherwise: " + where(o, "live and review"));
    }
  }
  return faults;
}

inline rc::Gen<Composed> mail_of(std::vector<Shape> shapes) {
  return rc::gen::exec([shapes] {
    const Shape shape = *rc::gen::elementOf(shapes);
    return *composed_mail(shape);
  });
}

// Counts how many of `count` drawn mails break the property, for the figures
// before and after a change to the rules.
inline int tally(const std::string& name, const rc::Gen<Composed>& gen, const Property& property, std::uint64_t seed,
           int count) {
  rc::Random random(seed);
  int broke = 0;
  for (int i = 0; i < count; ++i) {
    const Composed c = gen(random.split(), i % 100).value();
    const Faults faults = property(c);
    if (faults.empty()) continue;
    ++broke;
    std::printf("PROPERTY_BROKE %s [%s] %s\n", name.c_str(), mail_corpus::joined(c.parts, " ").c_str(),
                faults.front().c_str());
  }
  std::printf("PROPERTY_TALLY %-40s broke %4d of %4d mails\n", name.c_str(), broke, count);
  return broke;
}

// A property by its name and the shapes of mail it draws.
struct NamedProperty {
  std::string name;
  std::vector<Shape> shapes;
  Property property;
};

inline const std::vector<NamedProperty>& priority_properties() {
  static const std::vector<NamedProperty> all = {
      {"event_heard", {Shape::notice_with_code, Shape::notice_no_code, Shape::person_code}, event_heard},
      {"no_invented_event", {Shape::code_mail, Shape::business}, no_invented_event},
      {"panel_for_code_mail", {Shape::code_mail}, panel_for_code_mail},
      {"no_false_panel", {Shape::business, Shape::notice_no_code}, no_false_panel},
      {"decided_alike",
       {Shape::code_mail, Shape::notice_with_code, Shape::notice_no_code, Shape::business, Shape::person_code},
       decided_alike},
  };
  return all;
}

inline const NamedProperty& priority_property(const std::string& name) {
  for (const NamedProperty& p : priority_properties()) {
    if (p.name == name) return p;
  }
  std::abort();
}

// RapidCheck's run of the property over `count` mails from `seed`: none
// where every mail keeps it, else the counterexample shrunk to its
// smallest mail, with its reading and faults.
inline std::optional<std::string> shrunk_failure(const NamedProperty& p, std::uint64_t seed, int count) {
  const rc::Gen<Composed> gen = mail_of(p.shapes);
  rc::detail::TestMetadata metadata;
  metadata.id = p.name;
  metadata.description = p.name;
  rc::detail::TestParams params;
  params.seed = seed;
  params.maxSuccess = count;
  const auto result = rc::detail::checkTestable(
      [&] {
        const Composed c = *gen;
        const Faults faults = p.property(c);
        if (!faults.empty()) {
          RC_FAIL(mail_corpus::reading_of(mail_corpus::message_of(c.mail)) + "\n" + mail_corpus::joined(faults, "\n"));
        }
      },
      metadata, params);
  if (result.template is<rc::detail::SuccessResult>()) return std::nullopt;
  std::ostringstream message;
  rc::detail::printResultMessage(result, message);
  return message.str();
}

}  // namespace tovu::testing::mail_priorities

#endif  // TOVU_TESTS_SUPPORT_MAIL_PRIORITIES_PROPERTIES_H_
