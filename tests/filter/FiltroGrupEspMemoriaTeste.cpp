// The filter dialog's marking rules on a session without a server: the child-group question and
// its answers, F6/F7 that never ask, and the id lists that OK builds.
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "filter/UFiltroGrupEsp.h"
#include "platform/Win1252.h"
#include "settings/UDatabase.h"
#include "tests/support/BancoMemoria.h"
#include "tests/support/DialogoFiltro.h"
#include "tests/support/SuporteTestes.h"

using dbclient::TConjuntoLinhas;
using dbclient::TTipoCampo;
using suporte::TBancoMemoria;

namespace {

using TIds = std::vector<int32_t>;

// Each test runs against canned results instead of a server. SetUp registers answers for the group
// list, for the specification list and for one children query per group. The specification answer
// is registered under only the start of its statement, whose full text carries the current date.
class FiltroGrupEspMemoria : public ::testing::Test {
 protected:
  void SetUp() override {
    banco_ = std::make_shared<TBancoMemoria>();
    // ALIMENTOS > BEBIDAS > REFRIGERANTES, and LIMPEZA alone.
    banco_->Responder(TFFiltroGrupoEspec::SqlGrupos(),
                      {{"grupo_id", "desc_arvore", "descricao", "MARCADO", "codigo"},
                       {TTipoCampo::Inteiro},
                       {{"1", "ALIMENTOS", "ALIMENTOS", "S", "0000001"},
                        {"2", "ALIMENTOS > BEBIDAS", "BEBIDAS", "S", "0000001.0000002"},
                        {"3", "ALIMENTOS > BEBIDAS > REFRIGERANTES", "REFRIGERANTES", "S", "0000001.0000002.0000003"},
                        {"4", "LIMPEZA", "LIMPEZA", "S", "0000004"}}});
    banco_->Responder("Select espec_id,", {{"espec_id", "descricao", "MARCADO"},
                                           {TTipoCampo::Inteiro},
                                           {{"1", "A", "S"}, {"2", "B", "S"}, {"3", "C", "S"}}});
    // Each list begins with the group itself, so ids.front() picks the children query it answers.
    // For example, {2, 3} answers SqlGruposFilhos(2) with rows 2 and 3. A one-row answer such as
    // {3} or {4} means the group has no descendants, and then no question is shown.
    const std::vector<std::vector<int>> filhos = {{1, 2, 3}, {2, 3}, {3}, {4}};  // each group and its descendants
    for (const auto& ids : filhos) {
      TBancoMemoria::TResultado r{{"grupo_id"}, {TTipoCampo::Inteiro}, {}};
      for (int id : ids) r.Linhas.push_back({std::to_string(id)});
      banco_->Responder(TFFiltroGrupoEspec::SqlGruposFilhos(ids.front()), r);
    }
  }

  // Children queries are told apart by the fixed start of SqlGruposFilhos's text, which no other
  // query sent here begins with.
  size_t ConsultasDeFilhos() const {
    size_t n = 0;
    for (const auto& e : banco_->Enviados)
      if (e.Sql.rfind("Select\r\n grupo_id", 0) == 0) ++n;
    return n;
  }

  // Records each message box shown and answers the questions from Respostas, in order.
  suporte::TCaixasInstaladas caixas_;
  std::shared_ptr<TBancoMemoria> banco_;
};

// Trace with answers {false, true}. No on ALIMENTOS flips only row 0: "NSSS". Yes on BEBIDAS flips
// rows 1 and 2: "NNNS". F5 on REFRIGERANTES then marks it again: "NNSS".
TEST_F(FiltroGrupEspMemoria, GrupoComDescendentesPerguntaESoOSimLevaAMarca) {
  caixas_->Respostas = {false, true};
  TFFiltroGrupoEspec d(*banco_);
  suporte::RodarDialogo(d, [this](TFFiltroGrupoEspec& d) {
    ASSERT_GE(banco_->Enviados.size(), 2u);
    EXPECT_EQ(banco_->Enviados[0].Sql, TFFiltroGrupoEspec::SqlGrupos()) << "the lists come through the session";
    EXPECT_EQ(banco_->Enviados[1].Sql.rfind("Select espec_id,", 0), 0u);
    suporte::F5Em(d.DBGrid1, 0);  // ALIMENTOS, answered No: only the row
    EXPECT_EQ(suporte::Marcas(d.QGrupos()), "NSSS");
    suporte::F5Em(d.DBGrid1, 1);  // BEBIDAS, answered Yes: REFRIGERANTES too, and back on BEBIDAS
    EXPECT_EQ(suporte::Marcas(d.QGrupos()), "NNNS");
    EXPECT_EQ(d.QGrupos().Posicao(), 1u);
    suporte::F5Em(d.DBGrid1, 2);  // REFRIGERANTES has no descendants: no question
    EXPECT_EQ(suporte::Marcas(d.QGrupos()), "NNSS");
    QTest::keyClick(d.DBGrid1, Qt::Key_F3);
  });
  // There are two boxes for three F5s, because REFRIGERANTES's children answer holds only itself.
  ASSERT_EQ(caixas_->Mostradas.size(), 2u);
  for (const auto& caixa : caixas_->Mostradas) {
    EXPECT_TRUE(caixa.Pergunta);
    EXPECT_TRUE(caixa.PadraoSim);
    EXPECT_EQ(caixa.Texto, W("Deseja alterar também os grupos filhos?"));
    EXPECT_EQ(caixa.Titulo, W("Atenção"));
  }
  // Each F5 on a group sends one children query, so the three here come from rows 0, 1 and 2.
  EXPECT_EQ(ConsultasDeFilhos(), 3u) << "the Yes saves the descendants without asking again";
  // OK lists the rows still marked S after the change, which are groups 3 and 4.
  EXPECT_EQ(d.GruposMarcados(), (TIds{3, 4}));
  EXPECT_EQ(d.EspecMarcadas(), TIds{}) << "an untouched list gives no filter";
}

// F7, F6 and F7 together end with every group unmarked and send no children query. None of the
// three queued Yes answers is used. F5 on LIMPEZA gives no box, because its children answer is
// only itself. F5 on specification row 1 leaves ids 1 and 3 marked.
TEST_F(FiltroGrupEspMemoria, F6EF7NuncaPerguntamEOkListaOsMarcados) {
  caixas_->Respostas = {true, true, true};
  TFFiltroGrupoEspec d(*banco_);
  suporte::RodarDialogo(d, [this](TFFiltroGrupoEspec& d) {
    suporte::Tecla(d.DBGrid1, Qt::Key_F7);
    suporte::Tecla(d.DBGrid1, Qt::Key_F6);
    suporte::Tecla(d.DBGrid1, Qt::Key_F7);
    EXPECT_EQ(suporte::Marcas(d.QGrupos()), "NNNN");
    EXPECT_EQ(ConsultasDeFilhos(), 0u);
    suporte::F5Em(d.DBGrid1, 3);  // LIMPEZA
    suporte::F5Em(d.DBGrid2, 1);
    EXPECT_EQ(suporte::Marcas(d.QEspec()), "SNS");
    QTest::keyClick(d.DBGrid2, Qt::Key_F3);
  });
  EXPECT_TRUE(caixas_->Mostradas.empty());
  EXPECT_EQ(d.GruposMarcados(), (TIds{4}));
  EXPECT_EQ(d.EspecMarcadas(), (TIds{1, 3}));
}

// An id beyond 32 bits is an error at OK, never another id: the dialog stays open and takes no
// list, not even the groups' built before it.
TEST_F(FiltroGrupEspMemoria, IdAlemDe32BitsFalhaNoOkSemTomarNenhumaLista) {
  // Builds a fresh session whose specification list holds 4294967297, which is 2^32 + 1.
  banco_ = std::make_shared<TBancoMemoria>();
  banco_->Responder(TFFiltroGrupoEspec::SqlGrupos(),
                    {{"grupo_id", "desc_arvore", "descricao", "MARCADO", "codigo"},
                     {TTipoCampo::Inteiro},
                     {{"4", "LIMPEZA", "LIMPEZA", "S", "0000004"}, {"6", "PAPELARIA", "PAPELARIA", "S", "0000006"}}});
  // Only group 4's children query is registered, the one sent by F5 on row 0. Its single row means
  // no question.
  banco_->Responder(TFFiltroGrupoEspec::SqlGruposFilhos(4), {{"grupo_id"}, {TTipoCampo::Inteiro}, {{"4"}}});
  banco_->Responder(
      "Select espec_id,",
      {{"espec_id", "descricao", "MARCADO"}, {TTipoCampo::Inteiro}, {{"1", "A", "S"}, {"4294967297", "B", "S"}}});
  TFFiltroGrupoEspec d(*banco_);
  // Both lists are changed, so OK has to build both lists, and the specification list fails while
  // it is built.
  suporte::RodarDialogo(d, [](TFFiltroGrupoEspec& d) {
    suporte::F5Em(d.DBGrid1, 0);
    suporte::F5Em(d.DBGrid2, 0);
    QTest::keyClick(d.DBGrid2, Qt::Key_F3);
    EXPECT_TRUE(d.isVisible());
  });
  // The error is the only box shown, and its text names both the value and the column.
  ASSERT_EQ(caixas_->Mostradas.size(), 1u);
  EXPECT_EQ(caixas_->Mostradas[0].Icone, plataforma::TIconeMensagem::Erro);
  const std::string& texto = caixas_->Mostradas[0].Texto;
  EXPECT_TRUE(texto.find("4294967297") != std::string::npos && texto.find("espec_id") != std::string::npos) << texto;
  EXPECT_EQ(d.GruposMarcados(), TIds{});
  EXPECT_EQ(d.EspecMarcadas(), TIds{});
}

}  // namespace
