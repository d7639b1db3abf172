// modem-sim: a GSM modem in SMS text mode on a pseudo-terminal, for tests and
// demos of the gateway.
//
// Usage: modem-sim [options]; "modem-sim --help" says what each option does
// (kOptions below).
//
// The first line on standard output is the device path (then nothing else).
//
// Modem behaviour: echo on at start ("ate0"/"ate1" switch it); a command line
// ends at CR (a LF before it is ignored); the prefix "AT" is case-insensitive.
// Answers: OK to AT, ATE, +CNMI, +CMGF, +CSCS, +CSMP; +CPMS with the counts;
// +CSQ with "+CSQ: RSSI,BER" then OK (+CSQ=? with the ranges);
// +CMGL="ALL"|"REC UNREAD"|"REC READ"|... lists the matching entries in index
// order as "+CMGL: i,"status","sender",,"stamp"" CR LF text CR LF, then OK, and
// marks the listed unread entries read (all at once, when the listing
// starts, as they are read from the SIM); a command line received while a
// listing is still going out cuts it (what was not sent, nor read by the
// other side, is dropped: event "listing cut"); +CMGR=i reads one; +CMGD=i deletes one
// (+CMGD=i,4 deletes all); +CMGS="num" answers CR LF "> " and takes the body up
// to Ctrl-Z (sent: "+CMGS: n" then OK, n counting from 1) or ESC (cancelled:
// OK), where ESC directly followed by a code of the GSM extension table in the
// same write is that character; until then every byte, command lines too, is
// message text, as a modem whose sender went away holds it. ESC in command
// mode is ignored. Anything else gives ERROR.
//
// Log: one line per event, fields separated by TAB:
//   <milliseconds since start> <kind> <text>
// kind "cmd" for a command line (without its CR), "body" for a message body
// with its ending (\x1A sent, \x1B cancelled), "event" for the simulator's own
// events ("dropped", "delivered <index>", "refused <n>", "sent <n>", and
// "confirmed <n>" when a confirmation held back by --cmgs-delay goes out).
// In the text, bytes below 0x20, 0x7F and the backslash are written \xHH.
//
// Control lines: "silent", "normal" (answers again, clears --error), "error",
// "no-prompt", "prompt", "refuse-sms all|none|LIST", "refuse-number NUM",
// "drop", "cmgs-delay MS", "urc CODE" (sent at once, framed), and
// "signal RSSI,BER", and "deliver<TAB>sender<TAB>stamp<TAB>text" (a new
// unread entry at the first free position).
//
// Ends on SIGTERM or SIGINT (removing the link).

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <pty.h>
#include <set>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

struct Entry {
    std::string status;
    std::string sender;
    std::string stamp;
    std::string text;
};

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// The whole rest of an open file; the file is closed.
std::string readAndClose(FILE* file) {
    std::string content;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, n);
    std::fclose(file);
    return content;
}

std::string unquote(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

class Simulator {
public:
    int capacity = 50;
    bool echo = true;
    bool silent = false;
    bool errorMode = false;
    bool prompt = true;
    bool refuseAll = false;
    bool pduOnly = false;
    std::string signal = "21,0"; // the +CSQ answer
    long lineSpeed = 0;          // bytes per second, 0 = unthrottled
    long simDelay = 0;           // milliseconds per listed entry
    std::map<int, std::vector<std::string>> urcAfterHeader;
    std::map<int, std::vector<std::string>> urcAfterText;
    std::set<int> refuseBodies;
    std::string refuseNumber;
    long dropAfter = -1;
    long dropInListing = -1;
    long cmgsDelay = 0;
    std::string dumpPath;
    std::string controlPath;
    std::string linkPath;
    FILE* log = nullptr;
    int master = -1;
    int slave = -1;
    std::map<int, Entry> store;

    bool loadStore(const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            std::fprintf(stderr, "modem-sim: cannot read store %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return false;
        }
        const std::string content = readAndClose(file);
        int lineNumber = 0;
        for (std::string line : split(content, '\n')) {
            ++lineNumber;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            const std::vector<std::string> fields = split(line, '\t');
            if (fields.size() < 5) {
                std::fprintf(stderr, "modem-sim: %s line %d: expected 5 TAB-separated fields\n",
                             path.c_str(), lineNumber);
                return false;
            }
            const int index = std::atoi(fields[0].c_str());
            if (index < 1) {
                std::fprintf(stderr, "modem-sim: %s line %d: bad index '%s'\n", path.c_str(),
                             lineNumber, fields[0].c_str());
                return false;
            }
            std::string text = fields[4];
            for (size_t i = 5; i < fields.size(); ++i)
                text += "\t" + fields[i];
            store[index] = Entry{fields[1], fields[2], fields[3], text};
        }
        return true;
    }

    void dump() {
        if (dumpPath.empty())
            return;
        const std::string temporary = dumpPath + ".tmp";
        FILE* file = std::fopen(temporary.c_str(), "wb");
        if (!file)
            return;
        for (const auto& [index, entry] : store)
            std::fprintf(file, "%d\t%s\t%s\t%s\t%s\n", index, entry.status.c_str(),
                         entry.sender.c_str(), entry.stamp.c_str(), entry.text.c_str());
        std::fclose(file);
        std::rename(temporary.c_str(), dumpPath.c_str());
    }

    long elapsed() const {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - m_start)
                                     .count());
    }

    static std::string escape(const std::string& text) {
        std::string out;
        for (unsigned char c : text) {
            if (c < 0x20 || c == 0x7F || c == '\\') {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    }

    void record(const char* kind, const std::string& text) {
        if (!log)
            return;
        std::fprintf(log, "%ld\t%s\t%s\n", elapsed(), kind, escape(text).c_str());
        std::fflush(log);
    }

    void writeNow(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN) {
                    usleep(1000);
                    continue;
                }
                return;
            }
            done += static_cast<size_t>(n);
        }
    }

    // Output waits in a queue so that a throttled line, a slow SIM and a cut
    // listing behave as on a real line.
    void send(const std::string& bytes) { queue(Chunk{bytes, 0, m_listingOutput}); }
    void pauseOutput(long milliseconds) { queue(Chunk{std::string(), milliseconds, true}); }

    bool outputPending() const { return !m_out.empty(); }

    void pump() {
        if (master < 0) {
            m_out.clear();
            return;
        }
        while (!m_out.empty()) {
            Chunk& chunk = m_out.front();
            const long now = elapsed();
            if (chunk.pauseMs > 0) {
                if (m_pauseUntil < 0)
                    m_pauseUntil = now + chunk.pauseMs;
                if (now < m_pauseUntil)
                    return;
                m_pauseUntil = -1;
                m_out.pop_front();
                continue;
            }
            if (lineSpeed <= 0) {
                writeNow(chunk.bytes);
                m_out.pop_front();
                continue;
            }
            m_budget += static_cast<double>(now - m_lastPump) * lineSpeed / 1000.0;
            m_budget = std::min(m_budget, std::max(16.0, lineSpeed / 20.0));
            m_lastPump = now;
            const size_t n =
                std::min(chunk.bytes.size(), static_cast<size_t>(std::floor(m_budget)));
            if (n == 0)
                return;
            writeNow(chunk.bytes.substr(0, n));
            m_budget -= static_cast<double>(n);
            chunk.bytes.erase(0, n);
            if (!chunk.bytes.empty())
                return;
            m_out.pop_front();
        }
    }

    void answer(const std::string& line) { send("\r\n" + line + "\r\n"); }

    int firstFree() const {
        for (int i = 1; i <= capacity; ++i)
            if (!store.count(i))
                return i;
        return -1;
    }

    void addUrc(std::map<int, std::vector<std::string>>& where, const std::string& spec) {
        const size_t colon = spec.find(':');
        if (colon == std::string::npos) {
            std::fprintf(stderr, "modem-sim: expected INDEX:CODE, got '%s'\n", spec.c_str());
            std::exit(2);
        }
        where[std::atoi(spec.substr(0, colon).c_str())].push_back(spec.substr(colon + 1));
    }

    void applyControlLine(const std::string& raw) {
        std::string line = raw;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            return;
        const std::vector<std::string> words = split(line, ' ');
        const std::string& word = words[0];
        const std::string rest = line.size() > word.size() ? line.substr(word.size() + 1) : "";
        if (line.rfind("deliver\t", 0) == 0) {
            const std::vector<std::string> fields = split(line, '\t');
            const int index = firstFree();
            if (fields.size() >= 4 && index > 0) {
                store[index] = Entry{"REC UNREAD", fields[1], fields[2], fields[3]};
                record("event", "delivered " + std::to_string(index));
                dump();
            }
        } else if (word == "silent") {
            silent = true;
        } else if (word == "normal") {
            silent = false;
            errorMode = false;
        } else if (word == "error") {
            errorMode = true;
        } else if (word == "no-prompt") {
            prompt = false;
        } else if (word == "prompt") {
            prompt = true;
        } else if (word == "refuse-sms") {
            setRefused(rest);
        } else if (word == "refuse-number") {
            refuseNumber = rest;
        } else if (word == "drop") {
            drop();
        } else if (word == "cmgs-delay") {
            cmgsDelay = std::atol(rest.c_str());
        } else if (word == "urc") {
            answer(rest);
        } else if (word == "signal") {
            signal = rest;
        }
    }

    void setRefused(const std::string& list) {
        refuseAll = list == "all";
        refuseBodies.clear();
        if (list == "all" || list == "none")
            return;
        for (const std::string& item : split(list, ','))
            if (!item.empty())
                refuseBodies.insert(std::atoi(item.c_str()));
    }

    void readControl() {
        if (controlPath.empty())
            return;
        FILE* file = std::fopen(controlPath.c_str(), "rb");
        if (!file)
            return;
        const std::string content = readAndClose(file);
        // Only whole lines count, so a line being written is taken next time.
        const size_t end = content.rfind('\n');
        if (end == std::string::npos)
            return;
        const std::vector<std::string> lines = split(content.substr(0, end), '\n');
        for (size_t i = m_controlLinesApplied; i < lines.size(); ++i)
            applyControlLine(lines[i]);
        m_controlLinesApplied = std::max(m_controlLinesApplied, lines.size());
    }

    void drop() {
        record("event", "dropped");
        g_stop = 1;
        m_dropped = true;
    }

    bool dropped() const { return m_dropped; }

    // Answers held back by --cmgs-delay whose time has come.
    void sendDueAnswers() {
        const long now = elapsed();
        if (m_dropWhenSent && !outputPending()) {
            m_dropWhenSent = false;
            m_dropDue = now + 500;
        }
        if (m_dropDue >= 0 && now >= m_dropDue) {
            m_dropDue = -1;
            drop();
            return;
        }
        while (!m_delayed.empty() && m_delayed.front().due <= now) {
            const Delayed next = m_delayed.front();
            m_delayed.erase(m_delayed.begin());
            send(next.bytes);
            record("event", "confirmed " + std::to_string(next.reference));
        }
    }

    void feed(const char* data, size_t size) {
        for (size_t i = 0; i < size && !m_dropped; ++i) {
            const char c = data[i];
            if (m_inBody) {
                if (c == 0x1B && i + 1 < size && isExtensionCode(data[i + 1])) {
                    // A character of the GSM extension table, not a cancel.
                    m_body += c;
                    m_body += data[++i];
                    if (echo)
                        send(m_body.substr(m_body.size() - 2));
                } else if (c == 0x1A || c == 0x1B) {
                    finishBody(c);
                } else if (c == '\n' && m_body.empty() && m_skipLineFeed) {
                    m_skipLineFeed = false; // the LF of the command's CR LF
                } else {
                    m_body += c;
                    if (echo)
                        send(std::string(1, c));
                }
                continue;
            }
            if (c == 0x1B) {
                // ESC in command mode is ignored, as modems do; it only
                // cancels a message text.
                continue;
            }
            if (c == '\r') {
                const std::string line = m_line;
                m_line.clear();
                handleLine(line);
            } else if (c == '\n' && m_line.empty()) {
                continue;
            } else {
                m_line += c;
            }
        }
    }

private:
    static bool isExtensionCode(char c) {
        return std::string("\x0A\x14\x28\x29\x2F\x3C\x3D\x3E\x40\x65").find(c) != std::string::npos;
    }

    struct Chunk {
        std::string bytes;
        long pauseMs = 0;
        bool listing = false;
    };

    void queue(Chunk chunk) {
        if (silent || master < 0)
            return;
        m_out.push_back(std::move(chunk));
        if (lineSpeed <= 0 && m_out.size() == 1 && m_out.front().pauseMs == 0)
            pump();
    }

    // A new command ends a listing still going out, as a modem aborts a
    // command on a character received: the rest, and what the other side
    // has not read yet, is lost.
    void cutListing() {
        const size_t before = m_out.size();
        m_out.erase(std::remove_if(m_out.begin(), m_out.end(),
                                   [](const Chunk& chunk) { return chunk.listing; }),
                    m_out.end());
        if (m_out.size() == before)
            return;
        m_pauseUntil = -1;
        tcflush(slave, TCIFLUSH);
        record("event", "listing cut");
    }

    void handleLine(const std::string& line) {
        readControl();
        if (line.empty())
            return;
        ++m_commands;
        record("cmd", line);
        cutListing();
        if (dropAfter >= 0 && m_commands >= dropAfter) {
            drop();
            return;
        }
        if (echo)
            send(line + "\r");
        if (errorMode) {
            answer("ERROR");
            return;
        }
        const std::string upperLine = upper(line);
        if (upperLine.rfind("AT", 0) != 0) {
            answer("ERROR");
            return;
        }
        const std::string command = line.substr(2);
        const std::string name = upper(command.substr(0, command.find('=')));
        const std::string argument =
            command.find('=') == std::string::npos ? "" : command.substr(command.find('=') + 1);
        if (name.empty()) {
            answer("OK");
        } else if (name == "E0" || name == "E1") {
            echo = name == "E1";
            answer("OK");
        } else if (name == "+CMGF" && pduOnly && argument != "0") {
            answer("ERROR");
        } else if (name == "+CNMI" || name == "+CMGF" || name == "+CSCS" || name == "+CSMP") {
            answer("OK");
        } else if (name == "+CPMS") {
            const std::string used = std::to_string(store.size());
            const std::string total = std::to_string(capacity);
            answer("+CPMS: " + used + "," + total + "," + used + "," + total + "," + used + "," +
                   total);
            answer("OK");
        } else if (name == "+CSQ") {
            answer(argument == "?" ? "+CSQ: (0-31,99),(0-7,99)" : "+CSQ: " + signal);
            answer("OK");
        } else if (name == "+CMGL") {
            list(upper(unquote(argument)));
        } else if (name == "+CMGR") {
            readOne(std::atoi(argument.c_str()));
        } else if (name == "+CMGD") {
            const std::vector<std::string> parts = split(argument, ',');
            if (parts.size() > 1 && std::atoi(parts[1].c_str()) == 4)
                store.clear();
            else
                store.erase(std::atoi(parts[0].c_str()));
            dump();
            answer("OK");
        } else if (name == "+CMGS") {
            m_number = unquote(argument);
            if (!prompt)
                return;
            m_inBody = true;
            m_skipLineFeed = true;
            m_body.clear();
            send("\r\n> ");
        } else {
            answer("ERROR");
        }
    }

    static std::string hex(const std::string& bytes) {
        static const char* digits = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : bytes) {
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
        return out;
    }

    void sendUrcs(const std::map<int, std::vector<std::string>>& where, int index) {
        const auto found = where.find(index);
        if (found != where.end())
            for (const std::string& code : found->second)
                send("\r\n" + code + "\r\n");
    }

    void list(const std::string& which) {
        bool changed = false;
        bool any = false;
        long listed = 0;
        m_listingOutput = true;
        for (auto& [index, entry] : store) {
            const bool unread = entry.status == "REC UNREAD";
            if (pduOnly) {
                if (which != "ALL" && which != "4" && upper(entry.status) != which)
                    continue;
            } else if (which != "ALL" && upper(entry.status) != which) {
                continue;
            }
            if (dropInListing >= 0 && listed++ == dropInListing) {
                // What went so far arrives; the line goes before the rest.
                send("\r\n");
                m_listingOutput = false;
                if (changed)
                    dump();
                m_dropWhenSent = true;
                return;
            }
            any = true;
            if (simDelay > 0)
                pauseOutput(simDelay);
            if (pduOnly)
                send("\r\n+CMGL: " + std::to_string(index) + "," + (unread ? "0" : "1") + ",," +
                     std::to_string(entry.text.size()) + "\r\n");
            else
                send("\r\n+CMGL: " + std::to_string(index) + ",\"" + entry.status + "\",\"" +
                     entry.sender + "\",,\"" + entry.stamp + "\"\r\n");
            sendUrcs(urcAfterHeader, index);
            send(pduOnly ? hex(entry.text) : entry.text);
            sendUrcs(urcAfterText, index);
            if (unread) {
                entry.status = "REC READ";
                changed = true;
            }
        }
        if (any)
            send("\r\n");
        answer("OK");
        m_listingOutput = false;
        if (changed)
            dump();
    }

    void readOne(int index) {
        const auto found = store.find(index);
        if (found == store.end()) {
            answer("+CMS ERROR: 321");
            return;
        }
        Entry& entry = found->second;
        send("\r\n+CMGR: \"" + entry.status + "\",\"" + entry.sender + "\",,\"" + entry.stamp +
             "\"\r\n" + entry.text + "\r\n");
        answer("OK");
        if (entry.status == "REC UNREAD") {
            entry.status = "REC READ";
            dump();
        }
    }

    void finishBody(char ending) {
        m_inBody = false;
        record("body", m_body + std::string(1, ending));
        if (ending == 0x1B) {
            answer("OK");
            return;
        }
        ++m_bodies;
        if (refuseAll || refuseBodies.count(m_bodies) ||
            (!refuseNumber.empty() && m_number == refuseNumber)) {
            record("event", "refused " + std::to_string(m_bodies));
            answer("ERROR");
            return;
        }
        ++m_reference;
        record("event", "sent " + std::to_string(m_reference));
        const std::string confirmation =
            "\r\n+CMGS: " + std::to_string(m_reference) + "\r\n\r\nOK\r\n";
        if (cmgsDelay > 0)
            m_delayed.push_back({elapsed() + cmgsDelay, m_reference, confirmation});
        else
            send(confirmation);
    }

    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::string m_line;
    std::string m_body;
    std::string m_number;
    bool m_inBody = false;
    bool m_skipLineFeed = false;
    bool m_dropped = false;
    long m_commands = 0;
    int m_bodies = 0;
    int m_reference = 0;
    size_t m_controlLinesApplied = 0;
    struct Delayed {
        long due;
        int reference;
        std::string bytes;
    };
    std::vector<Delayed> m_delayed;
    std::deque<Chunk> m_out;
    bool m_dropWhenSent = false; // --drop-in-listing: once the output has gone
    long m_dropDue = -1;
    bool m_listingOutput = false;
    long m_pauseUntil = -1;
    long m_lastPump = 0;
    double m_budget = 0;
};

// What each option does, for --help.
const char* const kOptions = R"(Options:
  --store FILE          SMS store to load. One entry a line, fields separated
                        by TAB: index, status, sender, time stamp, text, e.g.
                        1<TAB>REC UNREAD<TAB>+34600111222<TAB>08/05/07,08:40:12+08<TAB>vesk...
                        Empty lines and lines beginning with '#' are skipped.
                        Text bytes are kept as they are (8-bit).
  --dump FILE           rewrite the store to FILE (same format) after every
                        change (listing marks unread entries read, deletion,
                        delivery) and at start.
  --log FILE            command log (see below); truncated at start.
  --link PATH           also make PATH a symbolic link to the device.
  --control FILE        instructions, read every 100 ms and before each
                        command; lines appended later are applied once each.
  --silent              never answer nor echo (commands are still logged).
  --error               answer ERROR to every command.
  --no-prompt           +CMGS gives no "> " prompt and stays in command mode.
  --refuse-sms LIST     answer ERROR to these message bodies, counted from 1
                        in the order received: "2", "1,3" or "all".
  --refuse-number NUM   answer ERROR to every message for this number.
  --drop-after N        drop the line (close the device and end) when the
                        N-th command has been received, before answering it.
  --drop-in-listing K   in a listing, send the first K entries (marking them
                        read), no more and no final OK, and drop the line
                        half a second after they went: a line lost in the
                        middle of a listing. The entries after them stay
                        unread.
  --capacity N          storage positions (default 50).
  --cmgs-delay MS       confirm a sent message ("+CMGS: n", OK) only MS
                        milliseconds after its Ctrl-Z, as slow networks do.
  --line-speed N        send at most N bytes per second (960 is 9600 baud
                        8N1); without it everything goes out at once.
  --sim-delay MS        the SIM takes MS milliseconds to read each entry of
                        a listing.
  --urc-after-header I:CODE, --urc-after-text I:CODE
                        in a listing, put the unsolicited result code CODE
                        (framed as CR LF CODE CR LF) right after the header
                        or the text of the entry at position I; repeatable.
  --pdu-only            refuse text mode: "+CMGF=1" answers ERROR and
                        listings come in PDU form ("+CMGL: i,stat,,len" and
                        hex), still marking unread entries read.
  --signal RSSI,BER     what +CSQ answers (default "21,0"; "99,99" is a
                        modem that knows no signal).
)";

void usage(std::FILE* stream) {
    std::fprintf(stream, "usage: modem-sim [--store FILE] [--dump FILE] [--log FILE] [--link PATH]"
                         " [--control FILE] [--silent] [--error] [--no-prompt]"
                         " [--refuse-sms LIST] [--refuse-number NUM] [--drop-after N]"
                         " [--drop-in-listing K]"
                         " [--capacity N] [--cmgs-delay MS] [--line-speed N] [--sim-delay MS]"
                         " [--urc-after-header I:CODE] [--urc-after-text I:CODE] [--pdu-only]"
                         " [--signal RSSI,BER]\n");
    if (stream == stdout)
        std::fprintf(stream,
                     "\nA GSM modem in SMS text mode on a pseudo-terminal, for tests and "
                     "demos of the\ngateway; the first line on standard output is the "
                     "device path.\n\n%s",
                     kOptions);
}

} // namespace

int main(int argc, char** argv) {
    Simulator sim;
    std::string storePath;
    std::string logPath;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "modem-sim: %s needs a value\n", option.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (option == "--store")
            storePath = value();
        else if (option == "--dump")
            sim.dumpPath = value();
        else if (option == "--log")
            logPath = value();
        else if (option == "--link")
            sim.linkPath = value();
        else if (option == "--control")
            sim.controlPath = value();
        else if (option == "--silent")
            sim.silent = true;
        else if (option == "--error")
            sim.errorMode = true;
        else if (option == "--no-prompt")
            sim.prompt = false;
        else if (option == "--refuse-sms")
            sim.setRefused(value());
        else if (option == "--refuse-number")
            sim.refuseNumber = value();
        else if (option == "--drop-after")
            sim.dropAfter = std::atol(value().c_str());
        else if (option == "--drop-in-listing")
            sim.dropInListing = std::atol(value().c_str());
        else if (option == "--cmgs-delay")
            sim.cmgsDelay = std::max(0L, std::atol(value().c_str()));
        else if (option == "--capacity")
            sim.capacity = std::max(1, std::atoi(value().c_str()));
        else if (option == "--line-speed")
            sim.lineSpeed = std::max(0L, std::atol(value().c_str()));
        else if (option == "--sim-delay")
            sim.simDelay = std::max(0L, std::atol(value().c_str()));
        else if (option == "--urc-after-header")
            sim.addUrc(sim.urcAfterHeader, value());
        else if (option == "--urc-after-text")
            sim.addUrc(sim.urcAfterText, value());
        else if (option == "--pdu-only")
            sim.pduOnly = true;
        else if (option == "--signal")
            sim.signal = value();
        else if (option == "--help" || option == "-h") {
            usage(stdout);
            return 0;
        } else if (option == "--version") {
            std::printf("modem-sim %s\n", TPLUS_VERSION);
            return 0;
        } else {
            std::fprintf(stderr, "modem-sim: unknown option \"%s\"\n", option.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (!storePath.empty() && !sim.loadStore(storePath))
        return 1;
    if (!logPath.empty()) {
        sim.log = std::fopen(logPath.c_str(), "w");
        if (!sim.log) {
            std::fprintf(stderr, "modem-sim: cannot write log %s: %s\n", logPath.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }

    char name[256] = {};
    if (openpty(&sim.master, &sim.slave, name, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "modem-sim: openpty failed: %s\n", std::strerror(errno));
        return 1;
    }
    termios raw{};
    tcgetattr(sim.slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(sim.slave, TCSANOW, &raw);
    fcntl(sim.master, F_SETFL, fcntl(sim.master, F_GETFL) | O_NONBLOCK);
    if (!sim.linkPath.empty()) {
        ::unlink(sim.linkPath.c_str());
        if (::symlink(name, sim.linkPath.c_str()) != 0) {
            std::fprintf(stderr, "modem-sim: cannot make link %s: %s\n", sim.linkPath.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    sim.dump();

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("%s\n", name);
    std::fflush(stdout);

    while (!g_stop) {
        pollfd fds{sim.master, POLLIN, 0};
        const int ready = poll(&fds, 1, sim.outputPending() ? 5 : 100);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && (fds.revents & POLLIN)) {
            char buffer[1024];
            const ssize_t n = ::read(sim.master, buffer, sizeof buffer);
            if (n > 0)
                sim.feed(buffer, static_cast<size_t>(n));
        }
        sim.readControl();
        sim.sendDueAnswers();
        sim.pump();
    }
    ::close(sim.master);
    ::close(sim.slave);
    if (!sim.linkPath.empty())
        ::unlink(sim.linkPath.c_str());
    if (sim.log)
        std::fclose(sim.log);
    return 0;
}
