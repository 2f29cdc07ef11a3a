#pragma once
// The MIME text of one mail: a Base64 text part and an optional Base64 file attachment.
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace tarn::gui {

struct MailFields {
  std::wstring Server;
  std::wstring To;
  std::wstring From;
  std::wstring Subject;
  std::wstring Body;
  std::wstring Attachment;  // path of a file to attach; empty for none
};

constexpr char kMailBoundary[] = "----------DA160DF1380FFA3";
constexpr std::size_t kMaxAttachment = 32u * 1024 * 1024;

// False when a value that goes into a command or a header line (server, addresses,
// subject, attachment path) holds a control character: CR or LF would add lines. False
// too when the recipient holds an angle bracket, which would add to its RCPT TO command.
bool IsMailHeaderSafe(const MailFields& mail);

// "Sat, 12 Dec 2026 14:41:54 +0000" for a UTC time.
std::string FormatMailDate(std::time_t time);

// A header text as a mail may carry it: as it is when plain ASCII, otherwise as encoded
// words of its UTF-8 in Base64 ("=?UTF-8?B?...?="), at most 75 characters each, on folded
// lines, so that no 8-bit byte goes into a header.
std::string EncodeHeaderText(std::string_view utf8);

// A sender "name <address>" whose name goes beyond ASCII, with the name (its quotes
// dropped) as encoded words and the address as it is; any other text as it is.
std::string EncodeMailbox(std::string_view utf8);

// Base64 in lines of at most 76 characters joined by CRLF, as MIME bodies need.
std::string EncodeMailBase64(std::string_view bytes);

// The bytes that an attachment file contributes: its first kMaxAttachment bytes; a file
// that starts with the UTF-16LE byte-order mark gives its text up to the first NUL
// character, in UTF-8. Empty, with a warning in the log, when the file cannot be opened.
std::string ReadAttachmentContent(const std::wstring& path);

// Lines that start with "." get one more, so that none is taken for the end of data.
std::string DotStuff(std::string_view text);

// The whole DATA text including the final "\r\n.\r\n"; lines starting with "." are
// dot-stuffed.
std::string BuildMailMessage(const MailFields& mail, std::time_t now);

}  // namespace tarn::gui
