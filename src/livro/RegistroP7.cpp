/*
 * Runs one branch's register in a fixed order. ParametrosRelatorio turns the user's choices into
 * the run's parameters. Produzir reads the header data and rows on the run's session, passes every
 * laid line through a totalizing observer into the composition, and hands the finished printout to
 * the writer. Encerrar frees the rows and then drops the temporary tables. The rows stay in
 * linhas_ from Produzir until Encerrar, and encerrada_ turns every call after the first into a
 * no-op, so an explicit Encerrar followed by the destructor drops nothing twice.
 */
#include "livro/RegistroP7.h"

#include "dbclient/DbClient.h"
#include "inventory/UInventarioP7Dao.h"
#include "report/urelatorio.h"
#include "settings/UDatabase.h"

TParamsRelatorio ParametrosRelatorio(const TEscolhasGeracao& escolhas, int32_t filialId) {
  TParamsRelatorio params;
  params.DataEstoque = escolhas.Data;
  params.FilialId = filialId;
  // Inverted because the choice is phrased the other way round: the default CustoMedio true gives
  // PrecoCompra false, which means average cost.
  params.PrecoCompra = !escolhas.CustoMedio;
  params.Grupos = escolhas.FiltroGrupos;
  params.Especificacoes = escolhas.FiltroEspecificacoes;
  params.ConsiderarProdutoApagado = escolhas.ConsiderarProdutoApagado;
  params.ConsiderarCadastradosAntesData = escolhas.ConsiderarCadastradosAntesData;
  params.ConsiderarArredondamento = escolhas.ConsiderarArredondamento;
  return params;
}

namespace {

// Keeps the printed total and passes every line on.
class TTotalizador : public IObservadorRegistroP7 {
 public:
  explicit TTotalizador(IObservadorRegistroP7* seguinte) : seguinte_(seguinte) {}
  void Linha(const TLinhaP7& linha, plataforma::TMoeda quantidade, plataforma::TMoeda unitario,
             int64_t centavosLinha) override {
    ++Produtos;
    if (seguinte_) seguinte_->Linha(linha, quantidade, unitario, centavosLinha);
  }
  void Total(int64_t centavos) override {
    TotalCentavos = centavos;
    if (seguinte_) seguinte_->Total(centavos);
  }
  size_t Produtos = 0;
  int64_t TotalCentavos = 0;

 private:
  IObservadorRegistroP7* seguinte_;
};

}  // namespace

TExecucaoRegistroP7::TExecucaoRegistroP7(IDatabase& banco, const TParamsRelatorio& params, TLeituraMovimentos leitura)
    : banco_(banco), params_(params), leitura_(leitura) {}

TExecucaoRegistroP7::~TExecucaoRegistroP7() {
  try {
    Encerrar();
  } catch (...) {
    // A destructor has nobody to tell; the caller who cares calls Encerrar itself.
  }
}

bool TExecucaoRegistroP7::Produzir(const std::function<void()>& aoLerLinhas,
                                   const std::function<void(TImpressao&)>& gravar, IObservadorRegistroP7* observador,
                                   TResumoRegistroP7* resumo) {
  TInventarioP7Dao::ObterDadosFilial(banco_, params_.FilialId, filial_);
  // The rows are composed as the server sends them: a branch's result is never held twice.
  linhas_ = TInventarioP7Dao::ConsultarInventario(banco_, params_, leitura_, TCursorLinhas::EmSequencia);
  if (aoLerLinhas) aoLerLinhas();
  // This runs after aoLerLinhas, so the caller hears that the read finished even for an empty
  // branch; linhas_ stays owned either way, so Encerrar still drops the tables.
  if (!linhas_ || linhas_->Vazia()) return false;

  TImpressao impressao(params_, PrimeiraFolhaP7);
  TTotalizador totalizador(observador);
  {
    TFonteConsultaP7 fonte(*linhas_);
    ComporRegistroP7(params_, filial_, fonte, impressao, &totalizador);
  }
  gravar(impressao);
  if (resumo) {
    resumo->Produtos = totalizador.Produtos;
    // This counts sheets past the first: a composition that leaves FolhaAtual at PrimeiraFolhaP7 +
    // 3 reports 3.
    resumo->Folhas = impressao.FolhaAtual() - PrimeiraFolhaP7;
    resumo->TotalCentavos = totalizador.TotalCentavos;
  }
  return true;
}

std::vector<std::string> TExecucaoRegistroP7::Encerrar() {
  std::vector<std::string> falhas;
  if (encerrada_) return falhas;
  encerrada_ = true;
  // The rows go first: with EmSequencia the session serves nothing else until the last row, so the
  // drops could not run while the cursor is alive.
  linhas_.reset();
  // There are no drops and no messages in this case, so an empty list also comes back here.
  if (!banco_.IsConnected()) return falhas;
  try {
    TInventarioP7Dao::ApagarTabelasTemporarias(banco_);
  } catch (const EFalhasScript& e) {
    for (const dbclient::EErroScript& f : e.Falhas) falhas.push_back(f.what());
  } catch (const std::exception& e) {
    falhas.push_back(e.what());
  }
  return falhas;
}
