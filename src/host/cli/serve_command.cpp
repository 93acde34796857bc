#include "host/cli/serve_command.h"

#include <CLI/CLI.hpp>

#include <memory>

#include "host/cli/site_options.h"
#include "host/serve/http_server.h"
#include "host/serve/serve_options.h"

namespace tavrin::host {

void declareServeCommand(CLI::App& program, const char* name, int& exitStatus) {
  const auto options = std::make_shared<serve::ServeOptions>();
  CLI::App* command = program.add_subcommand(
      name, "Serves a site over HTTP: its pages run per request, its other files are sent as they are.");
  command->add_option("SITE_DIR", options->siteFolder, "the site's folder (default: the current folder)");
  command
      ->add_option("--bind", options->bindAddresses,
                   "an address or host name to listen on, repeatable; a name listens on each of its addresses, "
                   "localhost on 127.0.0.1 and ::1, :: on IPv6 and IPv4 (default: 127.0.0.1)")
      ->type_name("ADDR")
      ->allow_extra_args(false);
  command->add_option("--port", options->port, "the port (default: 8080; 0 takes a free one)")->type_name("N");
  command->add_option("--threads", options->threads, "worker threads (default: one per core)")
      ->type_name("N")
      ->check(CLI::Range(1u, 1024u));
  command
      ->add_option("--user-agent", options->userAgent,
                   "the user agent pages see: compat (Internet Explorer 6 on Windows, the default), forward (each "
                   "request's own) or any other text, presented as given")
      ->type_name("compat|forward|TEXT");
  command
      ->add_option("--client-files", options->clientFiles,
                   "where the installed client script and stylesheet answer when the site has no such files "
                   "(default: /scripts)")
      ->type_name("VPATH");
  command->add_option("--access-log", options->accessLog, "the access log (default: standard error; - standard output)")
      ->type_name("FILE|-");
  command->add_option("--max-body", options->maxBody, "the largest request body (default: 1 MiB)")->type_name("BYTES");
  command->add_option("--max-connections", options->maxConnections, "connections at once (default: 1024)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  command->add_option("--max-output", options->maxOutput, "the most a page may write (default: 64 MiB)")
      ->type_name("BYTES");
  command->add_option("--script-timeout", options->scriptTimeout, "how long a page may run (default: 90 seconds)")
      ->type_name("SECONDS")
      ->check(CLI::PositiveNumber);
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
  command
      ->add_option("--errors", options->errors,
                   "what a failed page shows: detailed (the error report) or generic (that it failed, with the "
                   "request identifier the error log has the report under); default: detailed for requests from "
                   "this machine only")
      ->type_name("detailed|generic")
      ->check(CLI::IsMember({"detailed", "generic"}));
  command
      ->add_option("--error-page", options->errorPages,
                   "the site's page for a status, sent (or run, for a page) with that status; default: /404.html "
                   "and /500.html when the site has them; repeatable")
      ->type_name("CODE=VPATH");
  command
      ->add_option("--session-timeout", options->sessionTimeout,
                   "minutes a session lasts without a request, until a page sets Session.Timeout (default: 20)")
      ->type_name("MINUTES")
      ->check(CLI::Range(1, 1440));
  command->add_option("--max-sessions", options->maxSessions, "sessions kept in memory at once (default: 10000)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  command
      ->add_option("--session-store", options->sessionStore,
                   "where sessions and the application's values live: memory (this process, the default) or "
                   "redis://HOST:PORT/DB, shared by every server that names it")
      ->type_name("memory|URL");
  addComponentLibraryOption(*command, options->componentLibrary);
  command->callback([options, &exitStatus] { exitStatus = serve::runServer(*options); });
}

}  // namespace tavrin::host
