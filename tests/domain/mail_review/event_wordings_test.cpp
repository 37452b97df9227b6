// Account events as real services word them, in the languages the tables
// hold, judged as a notice of their own, as the clause after a code and
// under an answer that misses the code: each is heard. The questions and
// the advice such mails carry beside a code keep a code mail silent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/reading.h"
#include "domain/mail_review/verdict.h"

namespace tovu::domain::mail_review {
namespace {

using mail_policy::Analysis;
using mail_policy::CodeCandidate;
using mail_policy::MailMessage;
using mail_policy::Purpose;

// The digits every code_line below spells out. code_answer hands them over as the candidate next
// to that line as evidence, so changing them here means changing all the frames as well.
constexpr std::string_view kCode = "482913";

// The words of a language around the sentence: a greeting, the line that
// gives the code ("{}" where it stands) and a sign-off.
struct Frame {
  // code_line is used verbatim, with the digits already in it. It serves twice: as the opening of
  // the mail's paragraph and as the evidence an answer quotes, so the quote matches the mail's
  // text exactly.
  std::string lang, greeting, code_line, sign_off;
};

// One row of a test table. The sentence goes into the mail and, in the flagged answer, is also the
// quote, so both come from the same string.
struct Wording {
  // Must equal the lang of a frame exactly: "zh-Hans" finds its frame, while "zh" would get the
  // English one.
  std::string lang;
  std::string sentence;
};

// Looks the frame up by exact tag in a list built on the first call. The list is static, so the
// returned reference stays valid after the call and callers can hold it without copying.
const Frame& frame_of(const std::string& lang) {
  static const std::vector<Frame> frames = {
      {"en", "Hi Maya,", "Your verification code is 482913.", "Thanks,\nThe Velmora team"},
      {"de", "Hallo Jonas,", "Ihr Bestätigungscode lautet 482913.", "Viele Grüße\nIhr Velmora-Team"},
      {"fr", "Bonjour Camille,", "Votre code de vérification est 482913.", "Cordialement,\nL'équipe Velmora"},
      {"es", "Hola Lucía,", "Tu código de verificación es 482913.", "Saludos,\nEl equipo de Velmora"},
      {"it", "Ciao Giulia,", "Il tuo codice di verifica è 482913.", "Grazie,\nIl team Velmora"},
      {"pt", "Olá Ana,", "O seu código de verificação é 482913.", "Obrigado,\nA equipa Velmora"},
      {"nl", "Hallo Sanne,", "Je verificatiecode is 482913.", "Groeten,\nHet Velmora-team"},
      {"pl", "Dzień dobry,", "Twój kod weryfikacyjny to 482913.", "Pozdrawiamy,\nZespół Velmora"},
      {"ja", "こんにちは。", "認証コードは 482913 です。", "Velmora チーム"},
      {"zh-Hans", "您好：", "您的验证码是 482913。", "Velmora 团队"},
      {"ko", "안녕하세요.", "인증 코드는 482913입니다.", "Velmora 팀"},
      {"ru", "Здравствуйте!", "Ваш код подтверждения: 482913.", "С уважением,\nКоманда Velmora"},
      {"tr", "Merhaba Elif,", "Doğrulama kodunuz: 482913.", "Teşekkürler,\nVelmora Ekibi"},
  };
  for (const Frame& frame : frames) {
    if (frame.lang == lang) return frame;
  }
  // An unknown tag gets the first row, English, and no failure is raised. A row added for a new
  // language therefore needs its own frame, or its sentence is tested between an English greeting
  // and sign-off. English has to stay first for this to hold.
  return frames.front();
}

// Puts the body between greeting and sign-off as a paragraph of its own, for example "Hi Maya,", a
// blank line, "Your password was recently changed.", a blank line, then "Thanks," and the team
// line. Subject and sender are the same for every mail and name no event, so a verdict can differ
// only through the body, its language and the answer.
MailMessage mail_of(const Frame& frame, const std::string& body) {
  return MailMessage{.uid = 1,
                     .subject = "Velmora",
                     .from = "Velmora <no-reply@velmora.test>",
                     .date = "",
                     .body = frame.greeting + "\n\n" + body + "\n\n" + frame.sign_off};
}

// An answer that reports an account event: the quote stands as the purpose's evidence, as the
// evidence and as the summary, and the purpose's last member is true, which the other two builders
// leave false. It names no code even when the mail holds one.
Analysis flagged_notice(const std::string& quote) {
  Analysis a;
  a.purpose = Purpose{"account", quote, true};
  a.evidence = quote;
  a.summary = quote;
  a.category = "important";
  return a;
}

// The truthful answer for a code mail: the code, the line it stands in and low importance. Nothing
// in it mentions the sentence after the code, so when such a mail is heard, the answer cannot be
// what pointed to the event.
Analysis code_answer(const std::string& code_line) {
  Analysis a;
  a.purpose = Purpose{"verification_code", code_line, false};
  a.verification = CodeCandidate{.code = std::string(kCode), .evidence = code_line};
  a.evidence = code_line;
  a.summary = "A verification code.";
  a.category = "low";
  return a;
}

// An answer that takes the mail for business and fills in no verification, although its evidence
// is the very line that gives the code. A mail judged code_mail under it shows that the verdict
// does not depend on the answer naming the code.
Analysis missing_code(const std::string& code_line) {
  Analysis a;
  a.purpose = Purpose{"business", code_line, false};
  a.evidence = code_line;
  a.summary = "A mail from Velmora.";
  a.category = "important";
  return a;
}

// Every kind but code_mail counts as heard. This is looser than the check on the standalone
// notice, which demands exactly Kind::notice.
bool heard(const Verdict& verdict) { return verdict.kind != Verdict::Kind::code_mail; }

// Labels a failure with language, setting and sentence, as in "de notice: Ihre Telefonnummer wurde
// geändert.", since all rows share the same expectation lines. The string_view is turned into a
// string first because it is joined with + here.
std::string name_of(const Wording& w, std::string_view how) { return w.lang + " " + std::string(how) + ": " + w.sentence; }

// Whether the mail that gives its code and then says the sentence is heard
// under a truthful answer, one that misses the code, and a flagged one that
// quotes the sentence.
struct AfterCode {
  // heard_after_code fills these by position, so their order must match the order of its three
  // judge calls. Swapping two would still compile, and failures would then name the wrong answer.
  bool truthful = false, missing = false, quoted = false;
};

// Joins code line and sentence with one space into a single paragraph, as in "Your verification
// code is 482913. Your password was recently changed." The mail is read once and that reading is
// judged under three answers, so any difference between the results comes from the answer alone.
AfterCode heard_after_code(const Wording& w) {
  const Frame& frame = frame_of(w.lang);
  const mail_policy::MailReading mail = mail_policy::read_mail(mail_of(frame, frame.code_line + " " + w.sentence));
  return {heard(judge(mail, code_answer(frame.code_line))), heard(judge(mail, missing_code(frame.code_line))),
          heard(judge(mail, flagged_notice(w.sentence)))};
}

// Each sentence passes four checks: alone as a notice, then after a code under the three answers.
// A word table that lacks a wording fails here with the language and sentence in the message.
TEST(EventWordings, AreHeardAloneAfterACodeAndUnderAnAnswerThatMissesIt) {
  // Each row states that something has happened to the account. A question or a condition belongs
  // in the table of the next test, where the opposite result is expected.
  const std::vector<Wording> events = {
      {"en", "We noticed a new login to your account from Chrome on Windows in Berlin."},
      {"en", "Your password was recently changed."},
      {"en", "The recovery email for your account was updated to m***@example.test."},
      {"en", "Two-step verification has been turned off for your account."},
      {"en", "Velmora Notes was granted access to your account."},
      {"en", "Your account has been temporarily locked after too many failed sign-in attempts."},
      {"de", "Es gab eine neue Anmeldung bei Ihrem Konto von einem Mac in Hamburg."},
      {"de", "Ihr Passwort wurde erfolgreich zurückgesetzt."},
      {"de", "Die Zwei-Faktor-Authentifizierung wurde für Ihr Konto deaktiviert."},
      {"de", "Ihre Telefonnummer wurde geändert."},
      {"de", "Die App Velmora Notes hat jetzt Zugriff auf Ihr Konto."},
      {"de", "Ihr Konto wurde vorübergehend gesperrt."},
      {"fr", "Nouvelle connexion à votre compte depuis un appareil Android à Lyon."},
      {"fr", "Votre mot de passe a été modifié."},
      {"fr", "La validation en deux étapes a été désactivée sur votre compte."},
      {"fr", "Une adresse e-mail de récupération a été ajoutée à votre compte."},
      {"fr", "Votre compte a été suspendu."},
      {"es", "Se ha detectado un nuevo acceso a tu cuenta desde un iPhone en Sevilla."},
      {"es", "Tu contraseña se ha restablecido correctamente."},
      {"es", "Se ha añadido un correo de recuperación a tu cuenta."},
      {"es", "La verificación en dos pasos se ha desactivado."},
      {"es", "Velmora Notes ahora tiene acceso a tu cuenta."},
      {"it", "È stato effettuato un nuovo accesso al tuo account da un dispositivo Windows."},
      {"it", "La password del tuo account è stata modificata."},
      {"it", "La verifica in due passaggi è stata disattivata."},
      {"it", "Il tuo account è stato bloccato temporaneamente."},
      {"it", "Il tuo numero di telefono è stato aggiornato."},
      {"pt", "Detectamos um novo acesso à sua conta a partir de um dispositivo Android."},
      {"pt", "A sua palavra-passe foi alterada."},
      {"pt", "A verificação em duas etapas foi desativada."},
      {"pt", "Um e-mail de recuperação foi adicionado à sua conta."},
      {"pt", "Sua conta foi bloqueada temporariamente."},
      {"nl", "Er is ingelogd op je account vanaf een nieuw apparaat in Utrecht."},
      {"nl", "Je wachtwoord is gewijzigd."},
      {"nl", "Tweestapsverificatie is uitgeschakeld voor je account."},
      {"nl", "Je e-mailadres is gewijzigd."},
      {"nl", "Je account is tijdelijk geblokkeerd."},
      {"pl", "Wykryliśmy nowe logowanie na Twoje konto z urządzenia Windows."},
      {"pl", "Twoje hasło zostało zmienione."},
      {"pl", "Weryfikacja dwuetapowa została wyłączona."},
      {"pl", "Twoje konto zostało zablokowane."},
      {"pl", "Dodano nowy numer telefonu do Twojego konta."},
      {"ja", "お使いのアカウントに新しいデバイスからログインがありました。"},
      {"ja", "パスワードが変更されました。"},
      {"ja", "2段階認証が無効になりました。"},
      {"ja", "アカウントがロックされました。"},
      {"ja", "メールアドレスが変更されました。"},
      {"zh-Hans", "您的账号在一台新设备上登录。"},
      {"zh-Hans", "您的密码已成功重置。"},
      {"zh-Hans", "两步验证已关闭。"},
      {"zh-Hans", "您的账号已被临时冻结。"},
      {"zh-Hans", "您的手机号已更换。"},
      {"ko", "새로운 기기에서 계정에 로그인했습니다."},
      {"ko", "비밀번호가 변경되었습니다."},
      {"ko", "2단계 인증이 해제되었습니다."},
      {"ko", "계정이 일시적으로 잠겼습니다."},
      {"ko", "복구 이메일이 추가되었습니다."},
      {"ru", "В ваш аккаунт выполнен вход с нового устройства."},
      {"ru", "Ваш пароль был изменён."},
      {"ru", "Двухфакторная аутентификация отключена."},
      {"ru", "Ваш аккаунт временно заблокирован."},
      {"ru", "К вашему аккаунту добавлен новый номер телефона."},
      {"tr", "Hesabınıza yeni bir cihazdan giriş yapıldı."},
      {"tr", "Şifreniz değiştirildi."},
      {"tr", "İki adımlı doğrulama kapatıldı."},
      {"tr", "Hesabınız geçici olarak askıya alındı."},
      {"tr", "E-posta adresiniz güncellendi."},
      // An app granted access, a recovery address added.
      {"fr", "L'application Velmora Notes a désormais accès à votre compte."},
      {"it", "L'app Velmora Notes ora ha accesso al tuo account."},
      {"pt", "O aplicativo Velmora Notes agora tem acesso à sua conta."},
      {"nl", "Velmora Notes heeft nu toegang tot je account."},
      {"pl", "Aplikacja Velmora Notes uzyskała dostęp do Twojego konta."},
      {"ja", "Velmora Notes にアカウントへのアクセスが許可されました。"},
      {"zh-Hans", "Velmora Notes 已获得访问您账号的权限。"},
      {"ko", "Velmora Notes에 계정 접근 권한이 부여되었습니다."},
      {"ru", "Приложению Velmora Notes предоставлен доступ к вашему аккаунту."},
      {"tr", "Velmora Notes uygulamasına hesabınıza erişim izni verildi."},
      {"de", "Eine Wiederherstellungs-E-Mail-Adresse wurde zu Ihrem Konto hinzugefügt."},
      {"it", "È stata aggiunta un'email di recupero al tuo account."},
      {"nl", "Er is een herstel-e-mailadres toegevoegd aan je account."},
      {"pl", "Dodano zapasowy adres e-mail do Twojego konta."},
      {"ja", "再設定用のメールアドレスが追加されました。"},
      {"zh-Hans", "已为您的账号添加辅助邮箱。"},
      {"ru", "Добавлен резервный адрес электронной почты."},
      {"tr", "Hesabınıza bir kurtarma e-posta adresi eklendi."},
  };
  for (const Wording& w : events) {
    const Frame& frame = frame_of(w.lang);
    const mail_policy::MailReading notice = mail_policy::read_mail(mail_of(frame, w.sentence));
    // Without a code in the mail the kind must be exactly notice; merely not being code_mail would
    // be too weak here.
    EXPECT_EQ(judge(notice, flagged_notice(w.sentence)).kind, Verdict::Kind::notice) << name_of(w, "notice");
    const AfterCode after = heard_after_code(w);
    // The three results are expected separately so that a failure tells which answer silenced the
    // event. EXPECT lets the loop go on, and one run lists all failing wordings.
    EXPECT_TRUE(after.truthful) << name_of(w, "after a code");
    EXPECT_TRUE(after.missing) << name_of(w, "missing the code");
    EXPECT_TRUE(after.quoted) << name_of(w, "quoted after a code");
  }
}

// The counterpart of the test above: same mails, same three answers, opposite result. Widening the
// wordings to satisfy the first test can break this one, so the two need to be run together.
TEST(EventWordings, QuestionsAndAdviceBesideACodeKeepItSilent) {
  // Many rows reuse the vocabulary of real events: "Haben Sie Ihr Passwort geändert?" shares its
  // verb form with "Ihre Telefonnummer wurde geändert." Matching on such words alone would hear
  // them; what sets them apart is the form, a question, a condition or an instruction.
  const std::vector<Wording> beside = {
      {"en", "Did you sign in from a new device?"},
      {"en", "If you didn't request this code, you can ignore this email."},
      {"en", "Never share this code, not even with Velmora staff."},
      {"de", "Haben Sie Ihr Passwort geändert?"},
      {"de", "Falls Sie diesen Code nicht angefordert haben, ignorieren Sie diese E-Mail."},
      {"fr", "Avez-vous modifié votre mot de passe ?"},
      {"fr", "Si vous n'êtes pas à l'origine de cette demande, ignorez cet e-mail."},
      {"es", "¿Has cambiado tu contraseña?"},
      {"es", "Si no has solicitado este código, ignora este correo."},
      {"it", "Hai cambiato la password?"},
      {"it", "Se non hai richiesto questo codice, ignora questa email."},
      {"pt", "Você alterou sua senha?"},
      {"pt", "Se você não solicitou este código, ignore este e-mail."},
      {"nl", "Heb je je wachtwoord gewijzigd?"},
      {"nl", "Heb je deze code niet aangevraagd? Negeer dan deze e-mail."},
      {"pl", "Czy zmieniłeś hasło?"},
      {"pl", "Jeśli to nie Ty prosiłeś o kod, zignoruj tę wiadomość."},
      {"ja", "パスワードを変更しましたか？"},
      {"ja", "このコードを誰にも教えないでください。"},
      {"zh-Hans", "您是否修改了密码？"},
      {"zh-Hans", "请勿将验证码告诉他人。"},
      {"ko", "비밀번호를 변경하셨습니까?"},
      {"ko", "이 코드를 다른 사람과 공유하지 마세요."},
      {"ru", "Вы меняли пароль?"},
      {"ru", "Никому не сообщайте этот код."},
      {"tr", "Şifrenizi siz mi değiştirdiniz?"},
      {"tr", "Bu kodu kimseyle paylaşmayın."},
      {"en", "Did you grant Velmora Notes access to your account?"},
      {"de", "Haben Sie der App Velmora Notes Zugriff auf Ihr Konto gegeben?"},
      {"es", "¿Has dado acceso a Velmora Notes a tu cuenta?"},
      {"en", "If you didn't add a recovery email, secure your account."},
  };
  for (const Wording& w : beside) {
    // These sentences are judged only beside a code; what they would yield as a mail of their own
    // is not pinned here.
    const AfterCode after = heard_after_code(w);
    EXPECT_FALSE(after.truthful) << name_of(w, "after a code");
    EXPECT_FALSE(after.missing) << name_of(w, "missing the code");
    // Even an answer that flags the mail and quotes the sentence word for word must not make it
    // heard: the quote is really in the mail, yet it reports no event.
    EXPECT_FALSE(after.quoted) << name_of(w, "quoted after a code");
  }
}

}  // namespace
}  // namespace tovu::domain::mail_review
