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
  command->add_option("--bind", options->bindAddress, "the address to listen on (default: 127.0.0.1; ::1 for IPv6)")
      ->type_name("ADDR");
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
  command->add_flag("--readable-client", options->readableClient,
                    "answers there with the client files as written instead of minified, for debugging");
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
  addComponentLibraryOption(*command, options->componentLibrary);
  command->callback([options, &exitStatus] { exitStatus = serve::runServer(*options); });
}

}  // namespace tavrin::host
