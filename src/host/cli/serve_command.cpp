/*
 * Declares the serve command: CLI11 fills one shared ServeOptions while it parses, and the
 * callback hands it to the server, whose return value becomes the exit status. The helpers above
 * the declaration format default values for the help. Checks here cover single values only; texts
 * with a structure of their own, such as CODE=VPATH, are passed on as given.
 */
#include "host/cli/serve_command.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <sstream>

#include "host/cli/site_options.h"
#include "host/serve/http_server.h"
#include "host/serve/serve_options.h"

namespace tavrin::host {
namespace {

// "1 MiB" for 1048576; plain bytes when no unit divides them.
std::string bytesText(std::uint64_t bytes) {
  // Goes from the largest unit down, since 1 GiB also divides evenly by MiB and KiB. The first
  // entry names std::pair so that the list's element type can be deduced for the others.
  for (const auto& [unit, size] : {std::pair{"GiB", 1ull << 30}, {"MiB", 1ull << 20}, {"KiB", 1ull << 10}}) {
    // Only exact multiples get a unit: 1572864 becomes "1536 KiB", while 1536 stays "1536 bytes".
    // The size comparison keeps 0 out, which would otherwise divide evenly and read "0 GiB".
    if (bytes >= size && bytes % size == 0) return std::to_string(bytes / size) + " " + unit;
  }
  return std::to_string(bytes) + " bytes";
}

// A stream writes a double such as 90.0 as "90", where std::to_string would give "90.000000".
template <class Number>
std::string numberText(Number value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

std::string withDefault(const std::string& help, const std::string& value) { return help + " (default: " + value + ")"; }

}  // namespace

// The options sit in a shared pointer because parsing and the callback happen after this function
// returns. The callback writes through the reference to exitStatus, so that variable must live
// until parsing is over.
void declareServeCommand(CLI::App& program, const char* name, int& exitStatus) {
  const auto options = std::make_shared<serve::ServeOptions>();
  // An untouched second copy that supplies the defaults quoted in the help, so those texts follow
  // ServeOptions. Defaults written out as words or digits below do not, and must be changed by
  // hand together with it.
  const serve::ServeOptions defaults;
  CLI::App* command = program.add_subcommand(
      name, "Serves a site over HTTP: its pages run per request, its other files are sent as they are.");
  // A positional without required(), so the command also runs with no folder named.
  command->add_option("SITE_DIR", options->siteFolder, withDefault("the site's folder", "the current folder"));
  // One address per --bind: without allow_extra_args(false), "--bind ::1 site" would take "site"
  // as a second address instead of as SITE_DIR.
  command
      ->add_option("--bind", options->bindAddresses,
                   withDefault("an address or host name to listen on, repeatable; a name listens on each of its "
                               "addresses, localhost on 127.0.0.1 and ::1, :: on IPv6 and IPv4",
                               "127.0.0.1"))
      ->type_name("ADDR")
      ->allow_extra_args(false);
  command
      ->add_option("--port", options->port, withDefault("the port", numberText(defaults.port) + "; 0 takes a free one"))
      ->type_name("N");
  // The range refuses 0, so one thread per core is had by leaving the option out, not by passing
  // 0.
  command->add_option("--threads", options->threads, withDefault("network threads", "one per core"))
      ->type_name("N")
      ->check(CLI::Range(1u, 1024u));
  // Counted apart from the network threads, with the same range; here too 0 is refused and the
  // default comes from omitting the option.
  command->add_option("--workers", options->workers, withDefault("threads that run pages", "one per core"))
      ->type_name("N")
      ->check(CLI::Range(1u, 1024u));
  // Has no range check, unlike --workers, so a queue of 0 is accepted on the command line.
  command
      ->add_option("--queue", options->pageQueue,
                   withDefault("pages that may wait for a worker; beyond, 503 with Retry-After",
                               numberText(defaults.pageQueue)))
      ->type_name("N");
  // Free text, so there is no membership check: anything other than the two keywords is a user
  // agent in its own right, and a misspelt keyword is taken as one.
  command
      ->add_option("--user-agent", options->userAgent,
                   withDefault("the user agent pages see: compat (Internet Explorer 6 on Windows), forward (each "
                               "request's own) or any other text, presented as given",
                               defaults.userAgent))
      ->type_name("compat|forward|TEXT");
  command
      ->add_option("--client-files", options->clientFiles,
                   withDefault("where the installed client script and stylesheet answer when the site has no such files",
                               defaults.clientFiles))
      ->type_name("VPATH");
  command->add_flag("--readable-client", options->readableClient,
                    "answers there with the client files as written instead of minified, for debugging");
  // The "-" is stored like a file name; nothing here opens the log or tells the two apart.
  command
      ->add_option("--access-log", options->accessLog,
                   withDefault("the access log, reopened on SIGHUP or SIGUSR1; - for standard output",
                               "standard error"))
      ->type_name("FILE|-");
  // The help shows the default with a unit, but the value is read as a count of bytes.
  command
      ->add_option("--max-body", options->maxBody,
                   withDefault("the largest request body, chunked or not", bytesText(defaults.maxBody)))
      ->type_name("BYTES");
  // The default is quoted from the constant, with a proviso, because the limit in force can be
  // lower where descriptors are short.
  command
      ->add_option("--max-connections", options->maxConnections,
                   withDefault("connections at once",
                               numberText(serve::kDefaultMaxConnections) + ", fewer where descriptors are short"))
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  command
      ->add_option("--max-output", options->maxOutput,
                   withDefault("the most a page may write", bytesText(defaults.maxOutput)))
      ->type_name("BYTES");
  command
      ->add_option("--max-page-memory", options->maxPageMemory,
                   withDefault("the most memory a page may hold; beyond, \"Out of memory\"",
                               bytesText(defaults.maxPageMemory)))
      ->type_name("BYTES")
      ->check(CLI::PositiveNumber);
  command
      ->add_option("--script-timeout", options->scriptTimeout,
                   withDefault("how long a page may run", numberText(defaults.scriptTimeout) + " seconds"))
      ->type_name("SECONDS")
      ->check(CLI::PositiveNumber);
  // Unlike the script timeout, 0 is accepted here: a stop then has no waiting time for requests in
  // flight.
  command
      ->add_option("--drain", options->drain,
                   withDefault("how long a stop (SIGTERM, SIGINT) waits for requests in flight before it ends them",
                               numberText(defaults.drain) + " seconds"))
      ->type_name("SECONDS")
      ->check(CLI::NonNegativeNumber);
  command
      ->add_option("--trust-proxy", options->trustedProxy,
                   "a proxy whose X-Forwarded-For and X-Forwarded-Proto are believed")
      ->type_name("ADDR");
  command
      ->add_option("--deny", options->deny,
                   "a path never answered (404), beside the script sources and dot-files: a glob matched against "
                   "each name (*.bak) or, holding \"/\", the whole path (/private/*); repeatable")
      ->type_name("GLOB");
  command->add_flag("--allow-dotfiles", options->allowDotfiles,
                    "answer names starting with \".\" too (/.well-known/); --deny keeps the others out");
  command->add_flag("--follow-symlinks", options->followSymlinks,
                    "follow links whose target stays inside the site (a link out of it is never followed)");
  // The default depends on where a request comes from, so it is explained in words instead of
  // through withDefault, and neither accepted value stands for it.
  command
      ->add_option("--errors", options->errors,
                   "what a failed page shows: detailed (the error report) or generic (that it failed, with the "
                   "request identifier the error log has the report under); default: detailed for requests from "
                   "this machine only")
      ->type_name("detailed|generic")
      ->check(CLI::IsMember({"detailed", "generic"}));
  // Only the text is collected here; neither the status code nor the path is checked at this
  // point.
  command
      ->add_option("--error-page", options->errorPages,
                   "the site's page for a status, sent (or run, for a page) with that status; default: /404.html "
                   "and /500.html when the site has them; repeatable")
      ->type_name("CODE=VPATH");
  // The upper bound of 1440 minutes is one day. The value applies until a page sets its own
  // Session.Timeout.
  command
      ->add_option("--session-timeout", options->sessionTimeout,
                   "minutes a session lasts without a request, until a page sets Session.Timeout (default: 20)")
      ->type_name("MINUTES")
      ->check(CLI::Range(1, 1440));
  // Kept as the text "on" or "off" and not as a flag, so the default can be quoted as it stands
  // and either state can be asked for explicitly.
  command
      ->add_option("--answer-cache", options->answerCache,
                   withDefault("keep the answers of pages that depend only on the request and the files they read, "
                               "and give them again while those files stay the same",
                               defaults.answerCache))
      ->type_name("on|off")
      ->check(CLI::IsMember({"on", "off"}));
  // A positive number is required, so 0 does not serve to switch the cache off; --answer-cache off
  // does that.
  command
      ->add_option("--answer-cache-memory", options->answerCacheMemory,
                   withDefault("the most memory kept answers take; beyond, the least recently used go",
                               bytesText(defaults.answerCacheMemory)))
      ->type_name("BYTES")
      ->check(CLI::PositiveNumber);
  command->add_option("--max-sessions", options->maxSessions, "sessions kept in memory at once (default: 10000)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  // Any text passes here, since a URL cannot be checked against a fixed list.
  command
      ->add_option("--session-store", options->sessionStore,
                   "where sessions and the application's values live: memory (this process, the default) or "
                   "redis://HOST:PORT/DB, shared by every server that names it")
      ->type_name("memory|URL");
  addComponentLibraryOption(*command, options->componentLibrary);
  // Capturing the shared pointer by value keeps the options alive while the server runs; the
  // status is set once runServer returns.
  command->callback([options, &exitStatus] { exitStatus = serve::runServer(*options); });
}

}  // namespace tavrin::host
