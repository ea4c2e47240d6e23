/*
 * Wraps one database connection described by an ini file. The constructor reads the server, port,
 * database, user and password, connects, and refuses a connected session whose database name is
 * blank. Every query and command reaches the server through Conexao(), which raises when there is
 * no connection object. Execute sends text containing a semicolon to the script runner and
 * anything else as a single statement. OpenQuery and OpenQuerySequencial return an unopened query
 * for blank SQL, and GetValue yields the given default when there is no row or the first field is
 * null.
 */
#include "settings/UDatabase.h"

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "platform/IniPerfil.h"
#include "platform/Texto.h"
#include "platform/Win1252.h"
#include "settings/UConfigSistemaKOT.h"

namespace {

const char* const kSenhaPadrao = "574203kqw";
const char* const kChaveSenha = "QEW";

}  // namespace

TDatabase::TDatabase() : TDatabase(TConfigSistemaKOT::ConfigFileName()) {}

// A failure anywhere here leaves through the member's destructor, which closes the connection.
TDatabase::TDatabase(const std::string& arquivo) {
  auto ler = [&](const char* secao, const char* chave, const char* padrao) {
    return plataforma::LerPerfilPrivado(secao, chave, padrao, arquivo);
  };
  conexao_ = std::make_unique<dbclient::TConexao>();
  SetServerAddress(ler("IP", "local", ""), conexao_->Servidor, conexao_->Porta);
  conexao_->Banco = ler("IP", "database", "");
  const std::string senha = ler("ip", "senha", "");
  // An absent or empty password entry takes the built-in default; a present entry is descrambled
  // with the fixed key.
  conexao_->Senha = senha.empty() ? std::string(kSenhaPadrao) : DescramblePassword(senha, kChaveSenha);
  conexao_->Usuario = ler("IP", "usuario", "root");
  conexao_->Conectar();
  // This check applies only when Conectar succeeded.
  if (conexao_->Conectado() && plataforma::EmBranco(conexao_->Banco))
    throw dbclient::EErroBanco(W("Database configurada não existe."));
}

void TDatabase::SetServerAddress(const std::string& local, std::string& servidor, int& porta) {
  bool doisPontos = false;
  std::string textoPorta;
  // The port text is the digits after a ':' up to the first non-digit: "db1:3307" gives "3307",
  // "db1" gives none.
  for (char c : local) {
    if (c == ':') {
      doisPontos = true;
    } else if (doisPontos) {
      if (c < '0' || c > '9') break;
      textoPorta += c;
    }
  }

  // Every ":" followed by the port text goes, the port text included.
  const std::string marca = ":" + textoPorta;
  servidor.clear();
  for (size_t i = 0; i < local.size();) {
    // Without digits after the colon the mark is ":" alone, so every colon is removed: "db1:"
    // gives server "db1" and port 3306.
    if (local.compare(i, marca.size(), marca) == 0) {
      i += marca.size();
    } else {
      servidor += local[i++];
    }
  }

  porta = 3306;
  if (!textoPorta.empty()) {
    std::optional<int64_t> v = plataforma::LerInteiro(textoPorta);
    // The empty-optional case covers a digit run too long for LerInteiro; "70000" passes the digit
    // scan but exceeds 65535 and is refused.
    if (!v || *v > 65535) throw std::runtime_error(W("Porta inválida no arquivo de configuração: ") + textoPorta);
    porta = static_cast<int>(*v);
  }
}

uint64_t TDatabase::ComandosExecutados() const { return conexao_ ? conexao_->ComandosExecutados() : 0; }

dbclient::TConexao& TDatabase::Conexao() {
  if (!conexao_) throw dbclient::EErroBanco(dbclient::MensagemSemConexao());
  return *conexao_;
}

bool TDatabase::IsConnected() { return conexao_ && conexao_->Conectado(); }

std::unique_ptr<dbclient::TConsulta> TDatabase::NovaConsulta() {
  return std::make_unique<dbclient::TConsulta>(Conexao());
}

bool TDatabase::Execute(const std::string& sql, TFalhaScript aoFalhar) {
  // Blank SQL sends nothing and is the only case that returns false.
  if (plataforma::EmBranco(sql)) return false;
  // Any ';' counts, including one inside a string literal, so such a single statement also goes
  // through the script runner.
  if (sql.find(';') != std::string::npos)
    ExecuteScript(sql, aoFalhar);
  else
    ExecuteStatement(sql);
  return true;
}

void TDatabase::ExecuteStatement(const std::string& sql) {
  auto q = NovaConsulta();
  q->DefinirSql(sql);
  q->Executar();
}

void TDatabase::ExecuteScript(const std::string& sql, TFalhaScript aoFalhar) {
  dbclient::TExecutorScript script(Conexao());
  script.DefinirSql(sql);
  // With Parar the first failure leaves as the runner raises it and later statements do not run;
  // otherwise every statement runs, and all failures are raised together as one EFalhasScript.
  if (aoFalhar == TFalhaScript::Parar) {
    script.Executar(nullptr);  // the runner raises the first failure
    return;
  }
  std::vector<dbclient::EErroScript> falhas;
  script.Executar([&](const dbclient::EErroScript& e) { falhas.push_back(e); });
  if (!falhas.empty()) throw EFalhasScript(std::move(falhas));
}

std::unique_ptr<dbclient::TConsulta> TDatabase::OpenQuery(const std::string& sql) {
  auto q = NovaConsulta();
  if (plataforma::EmBranco(sql)) return q;
  q->DefinirSql(sql);
  q->Abrir();  // on failure the query goes with the unwinding
  return q;
}

std::unique_ptr<dbclient::TConsulta> TDatabase::OpenQuerySequencial(const std::string& sql) {
  auto q = NovaConsulta();
  if (plataforma::EmBranco(sql)) return q;
  q->DefinirSql(sql);
  q->AbrirEmSequencia();
  return q;
}

void TDatabase::GetValue(const std::string& sql, const dbclient::TValor& padrao, dbclient::TValor& valor) {
  // Cleared first, so blank SQL leaves valor empty rather than holding the default or the caller's
  // previous value.
  valor = std::monostate{};
  if (plataforma::EmBranco(sql)) return;
  auto q = NovaConsulta();
  q->DefinirSql(sql);
  q->Abrir();
  // No row or a null first field both give the default; only the first column of the first row is
  // read.
  if (q->Vazia() || q->Campo(0).IsNull())
    valor = padrao;
  else
    valor = q->Campo(0).AsVariant();
}
