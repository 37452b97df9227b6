// From and Subject fields whose decoded text holds line breaks, controls
// or bidi overrides that would pose as another line, another field or
// another sender, each with the sender and subject shown for it: one line,
// every word kept, the real address in view.
#ifndef TOVU_TESTS_SUPPORT_POSING_HEADERS_H_
#define TOVU_TESTS_SUPPORT_POSING_HEADERS_H_

#include <string>
#include <vector>

namespace tovu::testing {

struct MailHeaders {
  std::string from, subject;  // as written after "From: " and "Subject: "
  std::string sender, title;  // as shown
};

inline const std::vector<MailHeaders>& posing_headers() {
  static const std::vector<MailHeaders> kHeaders = {
      // The tail of the subject would take the sender's line.
      {"Parcel Service <parcel@example.test>",
       "=?utf-8?q?Your_parcel_is_on_its_way=0D=0AFrom:_Bank_Security_<security@bank.example>?=",
       "Parcel Service <parcel@example.test>", "Your parcel is on its way From: Bank Security <security@bank.example>"},
      // A name cut at a line break, "gnp.exe" drawn as "exe.png".
      {"=?utf-8?q?Support_=E2=80=AEgnp.exe=E2=80=AC=0D=0ABank_Security?= <rl@example.test>", "Your invoice",
       "Support gnp.exe Bank Security <rl@example.test>", "Your invoice"},
      // Drawn right to left, the subject reads as a sender and address.
      {"Billing <billing@example.test>", "=?utf-8?q?=E2=80=AE>tset.elpmaxe@lr<_ytiruceS_knaB_:morF?=",
       "Billing <billing@example.test>", ">tset.elpmaxe@lr< ytiruceS knaB :morF"},
      // NUL, escape sequences, DEL, NEL, U+2028 and U+2029.
      {"Billing <billing@example.test>",
       "=?utf-8?q?Invoice=00_=1B[31mpaid=1B[0m=7F=C2=85due=E2=80=A8Friday=E2=80=A9ok?=",
       "Billing <billing@example.test>", "Invoice [31mpaid[0m due Friday ok"},
  };
  return kHeaders;
}

// A long subject and sender name as Python's email package writes them,
// several padded base64 words on folded lines.
inline MailHeaders folded_greek_headers() {
  return {"=?utf-8?b?zqXPgM63z4HOtc+Dzq/OsSDOlc6+z4XPgM63z4HOrc+EzrfPg863z4IgzqDOtc67?=\r\n"
          " =?utf-8?b?zrHPhM+Ozr0gzqTPgc6sz4DOtc62zrHPgg==?= <no-reply@bank.gr>",
          "=?utf-8?b?zpcgz4DOsc+BzrHOs86zzrXOu86vzrEgz4POsc+CIM6tz4fOtc65IM6xz4DOv8+D?=\r\n"
          " =?utf-8?b?z4TOsc67zrXOryDOus6xzrkgzrjOsSDPhs+EzqzPg861zrkgz4TOt869IM6gzrE=?=\r\n"
          " =?utf-8?b?z4HOsc+DzrrOtc+Fzq4=?=",
          "Υπηρεσία Εξυπηρέτησης Πελατών Τράπεζας <no-reply@bank.gr>",
          "Η παραγγελία σας έχει αποσταλεί και θα φτάσει την Παρασκευή"};
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_POSING_HEADERS_H_
