/*
 * Builds the DATA text of one SMTP mail. The headers are ASCII, with non-ASCII subject and sender
 * names as encoded words. A multipart body follows: a Base64 UTF-8 text part and an optional
 * Base64 attachment read from disk, capped in size, with UTF-16LE text turned into UTF-8.
 * BuildMailMessage joins the helpers, then dot-stuffs the whole text and appends the end-of-data
 * line.
 */
#include "gui/MailMessage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "log/SubSystemLogClient.h"
#include "misc/Base64.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace tarn::gui {

namespace {

// The MIME limit for a Base64 body line, without its CRLF.
constexpr std::size_t kBase64Line = 76;
constexpr std::size_t kHeaderWordBytes = 45;

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool HasControl(std::wstring_view text) {
  for (wchar_t c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::string FileNamePart(std::wstring_view path) {
  // Both separators are accepted; a path with neither is already a bare name.
  const std::size_t slash = path.find_last_of(L"\\/");
  return platform::WideToUtf8(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

// The text of a quoted-string: quotes and backslashes escaped.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// False when the file cannot be opened.
bool ReadFileBytes(const std::string& osPath, std::size_t limit, std::string& bytes) {
  const int fd = open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char block[65536];
  while (bytes.size() < limit) {
    // Reads at most what is left of the limit, so the result never goes past it.
    const std::size_t want =
        limit - bytes.size() < sizeof block ? limit - bytes.size() : sizeof block;
    const ssize_t count = read(fd, block, want);
    // A read interrupted by a signal is retried. End of file or any other error stops, keeping the
    // bytes read so far.
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    bytes.append(block, static_cast<std::size_t>(count));
  }
  close(fd);
  return true;
}

}  // namespace

std::string DotStuff(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool lineStart = true;
  for (char c : text) {
    // A line is at its start at the beginning and after each LF. For example, ".a\n.b" becomes
    // "..a\n..b".
    if (lineStart && c == '.') out += '.';
    out += c;
    lineStart = c == '\n';
  }
  return out;
}

bool IsMailHeaderSafe(const MailFields& mail) {
  // The recipient goes between the angle brackets of RCPT TO: one of its own would end the
  // address there and add parameters to the command.
  const bool bracketedTo = mail.To.find_first_of(L"<>") != std::wstring::npos;
  // CR and LF are caught as controls, so no value can start a new header line or command.
  return !HasControl(mail.Server) && !HasControl(mail.To) && !bracketedTo &&
         !HasControl(mail.From) && !HasControl(mail.Subject) && !HasControl(mail.Attachment);
}

std::string FormatMailDate(std::time_t time) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm utc{};
  // Uses the UTC broken-down time, so the zone is always written as +0000.
  gmtime_r(&time, &utc);
  char text[64];
  // The weekday and month come from fixed English names indexed by tm_wday and tm_mon, and tm_year
  // counts from 1900.
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday],
                utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                utc.tm_sec);
  return text;
}

std::string EncodeHeaderText(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  while (!utf8.empty()) {
    // 45 bytes make 60 Base64 characters, so each word stays within 75; a word never
    // splits a character, since each must decode on its own.
    std::size_t take = utf8.size() < kHeaderWordBytes ? utf8.size() : kHeaderWordBytes;
    while (take < utf8.size() && take > 1 && (static_cast<unsigned char>(utf8[take]) & 0xC0) == 0x80) --take;
    // Later words go on folded lines: CRLF and then a space, which continues the same header.
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + misc::CBase64().Encode(utf8.data(), take) + "?=";
    utf8.remove_prefix(take);
  }
  return out;
}

std::string EncodeMailbox(std::string_view utf8) {
  // The last "<" splits the display name from the address.
  const std::size_t open = utf8.rfind('<');
  if (open == std::string_view::npos) return std::string(utf8);
  std::string_view name = utf8.substr(0, open);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  // Surrounding quotes are dropped, since the encoded words replace the quoted string.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  // An ASCII name, or none, leaves the original text with its quotes and spacing intact.
  if (IsAscii(name)) return std::string(utf8);
  return EncodeHeaderText(name) + " " + std::string(utf8.substr(open));
}

std::string EncodeMailBase64(std::string_view bytes) {
  const std::string encoded = misc::CBase64().Encode(bytes.data(), bytes.size());
  std::string out;
  // Reserves room for one CRLF per full line. For example, 100 bytes make 136 characters, which
  // come out as lines of 76 and 60.
  out.reserve(encoded.size() + encoded.size() / kBase64Line * 2);
  for (std::size_t at = 0; at < encoded.size(); at += kBase64Line) {
    if (at > 0) out += "\r\n";
    out.append(encoded, at, kBase64Line);
  }
  return out;
}

std::string ReadAttachmentContent(const std::wstring& path) {
  std::string bytes;
  if (!ReadFileBytes(platform::ToOsPath(path), kMaxAttachment, bytes)) {
    GetLog().LogFormat(core::Warning, L"SMTP client: cannot read the attachment \"%s\"; its part goes out empty",
                       path);
    return bytes;
  }
  // Only a file that starts with the bytes FF FE is treated as UTF-16LE text. Anything else goes
  // out byte for byte.
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xFE)
    return bytes;
  // An odd trailing byte is dropped.
  std::size_t units = (bytes.size() - 2) / 2;
  const auto* text = reinterpret_cast<const unsigned char*>(bytes.data() + 2);
  for (std::size_t i = 0; i < units; ++i)
    if (text[2 * i] == 0 && text[2 * i + 1] == 0) units = i;
  return platform::WideToUtf8(platform::Utf16LeToWide(text, units));
}

std::string BuildMailMessage(const MailFields& mail, std::time_t now) {
  const std::string boundary = kMailBoundary;
  // Header names are case-insensitive in mail, so "DATE" and "FROM" are read as Date and From.
  std::string text = "DATE: " + FormatMailDate(now) + "\r\n";
  text += "FROM: " + EncodeMailbox(platform::WideToUtf8(mail.From)) + "\r\n";
  // The recipient goes in unencoded.
  text += "To: " + platform::WideToUtf8(mail.To) + "\r\n";
  text += "Subject: " + EncodeHeaderText(platform::WideToUtf8(mail.Subject)) + "\r\n";
  text += "MIME-Version: 1.0\r\n";
  text += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  text += "--" + boundary + "\r\n";
  text += "Content-Type: text/plain; charset=utf-8\r\n";
  text += "Content-Transfer-Encoding: base64\r\n\r\n";
  text += EncodeMailBase64(platform::WideToUtf8(mail.Body)) + "\r\n";
  if (!mail.Attachment.empty()) {
    // The same quoted file name is used for the part's name and for its download file name.
    const std::string name = Quoted(FileNamePart(mail.Attachment));
    text += "--" + boundary + "\r\n";
    // The attachment part is always labelled application/xml.
    text += "Content-Type: application/xml; name=" + name + "\r\n";
    text += "Content-transfer-encoding: base64\r\n";
    text += "Content-Disposition: attachment; filename=" + name + "\r\n\r\n";
    text += EncodeMailBase64(ReadAttachmentContent(mail.Attachment));
    text += "\r\n\r\n";
  }
  text += "--" + boundary + "--\r\n";
  // The terminator is appended after stuffing, so its lone dot is the only one that ends the data.
  return DotStuff(text) + "\r\n.\r\n";
}

}  // namespace tarn::gui
