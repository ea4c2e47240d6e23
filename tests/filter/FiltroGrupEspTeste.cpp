// The filter dialog, driven by keys while it runs modally, on a private database.
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "filter/UFiltroGrupEsp.h"
#include "platform/TextoQt.h"
#include "platform/Win1252.h"
#include "settings/UDatabase.h"
#include "tests/support/DialogoFiltro.h"
#include "tests/support/SuporteTestes.h"

using dbclient::TConjuntoLinhas;

namespace {

using TIds = std::vector<int32_t>;

// SetUp points the program folder's ini at the private database and loads the fixture tables
// before the session is created.
class FiltroGrupEsp : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta.EscreverIniBanco(banco.Nome());
    banco.Executar(W(suporte::LerArquivo(suporte::CaminhoFonte("tests/fixtures/filter/grupos_espec.sql"))));
    sessao = std::make_unique<TDatabase>();
  }

  // Runs the actions inside the dialog's modal loop; the dialog is closed afterwards if they left
  // it open (a failed assertion, for instance).

  // The main window's use: the dialog is found as the active modal window.
  bool RodarPrincipal(TIds& grupos, TIds& espec, const std::function<void(TFFiltroGrupoEspec&)>& acoes) {
    // A zero timer queues the lambda, so it runs only after ExecutarFiltroGrupoEspec has entered
    // the dialog's modal loop. Run at once, it would find no active modal widget.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TFFiltroGrupoEspec*>(QApplication::activeModalWidget());
      if (!d) {
        ADD_FAILURE() << "the dialog is not open";
        return;
      }
      acoes(*d);
      if (d->isVisible()) d->reject();
    });
    // The result is what the tests call negrito. It is true only when OK closes the dialog with a
    // changed list. OK with nothing changed, Cancel, Esc and closing the window all return false.
    return ExecutarFiltroGrupoEspec(nullptr, *sessao, grupos, espec);
  }

  // Reads column 0 of every row by its index, then converts each value with ParaInteiro.
  static std::vector<int64_t> Ids(TConjuntoLinhas& c) {
    std::vector<int64_t> r;
    for (size_t p = 0; p < c.NumeroRegistros(); ++p)
      r.push_back(TConjuntoLinhas::ParaInteiro(c.ValorNa(p, c.IndiceCampo(c.NomeCampo(0)))));
    return r;
  }

  // banco is the private database. pasta holds the ini. caixas records each message box and
  // supplies queued answers. sessao is the session the dialog reads through.
  suporte::TBancoTeste banco;
  suporte::TPastaProgramaTeste pasta;
  suporte::TCaixasInstaladas caixas;
  std::unique_ptr<TDatabase> sessao;
};

TEST_F(FiltroGrupEsp, AbreComAsListasTodasMarcadasEOkSemMudarNaoDaFiltro) {
  TIds grupos = {1, 2}, espec = {7};  // a previous filter is forgotten
  bool negrito = RodarPrincipal(grupos, espec, [](TFFiltroGrupoEspec& d) {
    EXPECT_EQ(d.windowTitle(), Q("288 Filtro Grupos e Especificações"));
    EXPECT_EQ(d.CodTela(), 288);
    EXPECT_EQ(d.focusWidget(), d.Button1);
    EXPECT_TRUE(d.Exibido());
    EXPECT_EQ(Ids(d.QGrupos()), (std::vector<int64_t>{1, 2, 3, 10, 11, 4}));  // tree order, deleted left out
    // Expired yesterday and deleted specifications are left out; expiring today stays.
    EXPECT_EQ(Ids(d.QEspec()), (std::vector<int64_t>{1, 2, 4, 6}));
    EXPECT_EQ(suporte::Marcas(d.QGrupos()), "SSSSSS");
    EXPECT_EQ(suporte::Marcas(d.QEspec()), "SSSS");
    // Column 1 shows the tree path (desc_arvore), not the group's own name. Row 4 is group 11.
    EXPECT_EQ(d.DBGrid1->model()->data(d.DBGrid1->model()->index(4, 1)).toString(), Q("HIGIENE > Águas"));
    EXPECT_EQ(d.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), Q("Descrição"));
    QTest::keyClick(d.focusWidget(), Qt::Key_F3);
  });
  // OK with every mark untouched returns false and also empties the lists passed in.
  EXPECT_FALSE(negrito);
  EXPECT_EQ(grupos, TIds{});
  EXPECT_EQ(espec, TIds{});
  EXPECT_TRUE(caixas->Mostradas.empty());
}

// In the first half, F5 on row 2 sets GruposAlterados. F7 then clears that flag and sets
// MarcacaoEmMassa, so the all-N list yields no group filter.
TEST_F(FiltroGrupEsp, F7DepoisOkNaoFiltraEF7MaisDoisF5DaExatamenteOsDois) {
  TFFiltroGrupoEspec d(*sessao);
  suporte::RodarDialogo(d, [](TFFiltroGrupoEspec& d) {
    suporte::F5Em(d.DBGrid1, 2);
    EXPECT_TRUE(d.GruposAlterados());
    suporte::Tecla(d.DBGrid1, Qt::Key_F7);
    EXPECT_FALSE(d.GruposAlterados());
    EXPECT_TRUE(d.MarcacaoEmMassa());
    EXPECT_EQ(suporte::Marcas(d.QGrupos()), "NNNNNN");
    EXPECT_EQ(d.QGrupos().Posicao(), 2u) << "back on the row that was current";
    QTest::keyClick(d.DBGrid1, Qt::Key_F3);
  });
  EXPECT_EQ(d.GruposMarcados(), TIds{});

  TIds grupos, espec;
  bool negrito = RodarPrincipal(grupos, espec, [](TFFiltroGrupoEspec& d) {
    // After F7 unmarks everything, F5 on rows 2 and 5 marks groups 3 and 4 in tree order. The F5
    // also ends the mass-marking state.
    suporte::Tecla(d.DBGrid1, Qt::Key_F7);
    suporte::F5Em(d.DBGrid1, 2);  // REFRIGERANTES, no descendants
    EXPECT_FALSE(d.MarcacaoEmMassa());
    suporte::F5Em(d.DBGrid1, 5);  // LIMPEZA, whose only child is deleted
    suporte::Tecla(d.Button1, Qt::Key_F3);
  });
  EXPECT_TRUE(negrito);
  EXPECT_EQ(grupos, (TIds{3, 4}));
  EXPECT_EQ(espec, TIds{});
  EXPECT_TRUE(caixas->Mostradas.empty()) << "no question for groups without living descendants";
}

// The second F5 restores row 1, so all four specifications are marked again. The list was still
// touched, so OK lists all four ids instead of giving none as in the untouched case.
TEST_F(FiltroGrupEsp, F5DuasVezesNaMesmaLinhaListaTodasAsLinhas) {
  TIds grupos, espec;
  bool negrito = RodarPrincipal(grupos, espec, [](TFFiltroGrupoEspec& d) {
    suporte::F5Em(d.DBGrid2, 1);
    suporte::F5Em(d.DBGrid2, 1);
    EXPECT_EQ(suporte::Marcas(d.QEspec()), "SSSS");
    QTest::keyClick(d.DBGrid2, Qt::Key_F3);
  });
  EXPECT_TRUE(negrito) << "changed especificação marks only: only that list is set";
  EXPECT_EQ(grupos, TIds{});
  EXPECT_EQ(espec, (TIds{1, 2, 4, 6}));
}

// No unmarks only ALIMENTOS (group 1) and leaves BEBIDAS and REFRIGERANTES marked. OK therefore
// lists every group except 1.
TEST_F(FiltroGrupEsp, GrupoComFilhosPerguntaENaoMudaSoALinha) {
  caixas->Respostas = {false};
  TFFiltroGrupoEspec d(*sessao);
  suporte::RodarDialogo(d, [](TFFiltroGrupoEspec& d) {
    suporte::F5Em(d.DBGrid1, 0);  // ALIMENTOS
    QTest::keyClick(d.DBGrid1, Qt::Key_F3);
  });
  ASSERT_EQ(caixas->Mostradas.size(), 1u);
  const auto& caixa = caixas->Mostradas[0];
  EXPECT_TRUE(caixa.Pergunta);
  EXPECT_TRUE(caixa.PadraoSim);
  EXPECT_EQ(caixa.Texto, W("Deseja alterar também os grupos filhos?"));
  EXPECT_EQ(caixa.Titulo, W("Atenção"));
  EXPECT_EQ(d.GruposMarcados(), (TIds{2, 3, 10, 11, 4}));
}

// The queued answers are two Yes. The first Yes on ALIMENTOS unmarks groups 1, 2 and 3. The second
// Yes on BEBIDAS marks 2 and 3 again, leaving only group 1 unmarked.
TEST_F(FiltroGrupEsp, GrupoComFilhosESimLevaAMarcaAosDescendentesEVoltaALinha) {
  caixas->Respostas = {true, true};
  TFFiltroGrupoEspec d(*sessao);
  suporte::RodarDialogo(d, [](TFFiltroGrupoEspec& d) {
    suporte::F5Em(d.DBGrid1, 0);  // ALIMENTOS: itself, BEBIDAS and REFRIGERANTES
    EXPECT_EQ(suporte::Marcas(d.QGrupos()), "NNNSSS");
    EXPECT_EQ(d.QGrupos().Posicao(), 0u);
    suporte::F5Em(d.DBGrid1, 1);  // BEBIDAS marked again with its child; the rule is attached again
    EXPECT_EQ(suporte::Marcas(d.QGrupos()), "NSSSSS");
    EXPECT_EQ(d.QGrupos().Posicao(), 1u);
    EXPECT_EQ(d.DBGrid1->currentIndex().row(), 1);
    QTest::keyClick(d.DBGrid1, Qt::Key_F3);
  });
  EXPECT_EQ(caixas->Mostradas.size(), 2u);
  EXPECT_EQ(d.GruposMarcados(), (TIds{2, 3, 10, 11, 4}));
}

// F7 and F6 act on the grid they are pressed in. F7 then F6 in DBGrid1 leave the groups marked,
// and F7 in DBGrid2 unmarks the specifications. Neither key asks a question.
TEST_F(FiltroGrupEsp, F6EF7NuncaPerguntamEF5SemGradeComFocoNaoFazNada) {
  caixas->Respostas = {true, true, true};
  TFFiltroGrupoEspec d(*sessao);
  suporte::RodarDialogo(d, [](TFFiltroGrupoEspec& d) {
    suporte::Tecla(d.DBGrid1, Qt::Key_F7);
    suporte::Tecla(d.DBGrid1, Qt::Key_F6);
    suporte::Tecla(d.DBGrid2, Qt::Key_F7);
    EXPECT_EQ(suporte::Marcas(d.QGrupos()), "SSSSSS");
    EXPECT_EQ(suporte::Marcas(d.QEspec()), "NNNN");
    // F5 in the search box or on a button toggles nothing.
    suporte::Tecla(d.EditGrupos, Qt::Key_F5);
    suporte::Tecla(d.Button2, Qt::Key_F5);
    EXPECT_EQ(suporte::Marcas(d.QGrupos()), "SSSSSS");
    EXPECT_FALSE(d.GruposAlterados());
    QTest::keyClick(d.Button2, Qt::Key_F3);
  });
  EXPECT_TRUE(caixas->Mostradas.empty());
  // All groups marked after F6 gives no filter, and neither does the list left all unmarked by F7.
  EXPECT_EQ(d.GruposMarcados(), TIds{});
  EXPECT_EQ(d.EspecMarcadas(), TIds{});
}

// The three closings are Esc, the Cancel button and closing the window. Each one discards the
// changed marks and returns false.
TEST_F(FiltroGrupEsp, CancelarEscOuFecharNaoConstroemNada) {
  const std::vector<std::function<void(TFFiltroGrupoEspec&)>> fechamentos = {
      [](TFFiltroGrupoEspec& d) { suporte::Tecla(d.DBGrid2, Qt::Key_Escape); },
      [](TFFiltroGrupoEspec& d) { d.Button2->click(); },
      [](TFFiltroGrupoEspec& d) { d.close(); },
  };
  for (const auto& fechar : fechamentos) {
    // The lists start at {9}, which shows a closing clears them instead of leaving them as they
    // were.
    TIds grupos = {9}, espec = {9};
    bool negrito = RodarPrincipal(grupos, espec, [&](TFFiltroGrupoEspec& d) {
      suporte::F5Em(d.DBGrid1, 2);
      suporte::F5Em(d.DBGrid2, 0);
      fechar(d);
      EXPECT_FALSE(d.isVisible());
    });
    EXPECT_FALSE(negrito);
    EXPECT_EQ(grupos, TIds{});
    EXPECT_EQ(espec, TIds{});
  }
}

// Enter presses a button only when that button has the focus; in a grid or a search box it does
// nothing, so the marks are never thrown away by a stray Enter.
TEST_F(FiltroGrupEsp, EnterSoApertaOBotaoComFoco) {
  TIds grupos, espec;
  bool negrito = RodarPrincipal(grupos, espec, [](TFFiltroGrupoEspec& d) {
    // Neither button is autoDefault, so focusing a button does not make it the default. Enter
    // elsewhere then has no button to press.
    EXPECT_FALSE(d.Button1->autoDefault() || d.Button2->autoDefault());
    // Each button has had the focus before the grid gets Enter.
    d.Button2->setFocus();
    d.Button1->setFocus();
    suporte::F5Em(d.DBGrid1, 2);
    for (QWidget* w : {static_cast<QWidget*>(d.DBGrid1), static_cast<QWidget*>(d.EditGrupos),
                       static_cast<QWidget*>(d.EditEspec), static_cast<QWidget*>(d.DBGrid2)}) {
      suporte::Tecla(w, Qt::Key_Return);
      suporte::Tecla(w, Qt::Key_Enter);
      EXPECT_TRUE(d.isVisible()) << w->objectName().toStdString();
    }
    suporte::Tecla(d.Button1, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
  });
  // Return on Button1 acts as OK. Row 2 is group 3, which is unmarked, so every other group is
  // listed.
  EXPECT_TRUE(negrito);
  EXPECT_EQ(grupos, (TIds{1, 2, 10, 11, 4}));
  EXPECT_EQ(espec, TIds{});

  // This run starts from the lists filled above. Enter on Button2 cancels and empties grupos.
  negrito = RodarPrincipal(grupos, espec, [](TFFiltroGrupoEspec& d) {
    suporte::F5Em(d.DBGrid1, 2);
    suporte::Tecla(d.Button2, Qt::Key_Enter);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_FALSE(negrito);
  EXPECT_EQ(grupos, TIds{});
}

// Clicking column 0's header sorts the groups by id, moves to row 0 and paints that title yellow,
// while the other titles stay white. F5 on row 5 first unmarks LIMPEZA (group 4). After the sort
// it is row 3, and it is marked again there.
TEST_F(FiltroGrupEsp, OrdenarPorIdDaIdsEmOrdemCrescenteETituloAmarelo) {
  TFFiltroGrupoEspec d(*sessao);
  suporte::RodarDialogo(d, [](TFFiltroGrupoEspec& d) {
    auto* modelo = d.DBGrid1->Modelo();
    suporte::F5Em(d.DBGrid1, 5);
    QTest::mouseClick(d.DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(d.DBGrid1->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(Ids(d.QGrupos()), (std::vector<int64_t>{1, 2, 3, 4, 10, 11}));
    EXPECT_EQ(d.QGrupos().Posicao(), 0u);
    EXPECT_EQ(modelo->CorTitulo(0), QColor(255, 255, 0));
    EXPECT_EQ(modelo->CorTitulo(1), QColor(Qt::white));
    suporte::F5Em(d.DBGrid1, 3);  // LIMPEZA marked again
    // A second click on the same column only moves to the first row.
    suporte::F5Em(d.DBGrid1, 4);  // HIGIENE: the question is answered No
    d.QGrupos().IrPara(5);
    QTest::mouseClick(d.DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(d.DBGrid1->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(d.QGrupos().Posicao(), 0u);
    EXPECT_EQ(Ids(d.QGrupos()), (std::vector<int64_t>{1, 2, 3, 4, 10, 11}));
    QTest::keyClick(d.DBGrid1, Qt::Key_F3);
  });
  // Only group 10, answered No at row 4, ends up unmarked, because LIMPEZA was toggled twice.
  EXPECT_EQ(d.GruposMarcados(), (TIds{1, 2, 3, 4, 11}));
}

// A search box moves the current row of its own list to a matching name.
TEST_F(FiltroGrupEsp, CaixasDeBuscaMovemEProcuramPeloNomeDoGrupo) {
  TFFiltroGrupoEspec d(*sessao);
  suporte::RodarDialogo(d, [](TFFiltroGrupoEspec& d) {
    auto& g = d.QGrupos();
    d.EditGrupos->setFocus();
    QTest::keyClick(d.EditGrupos, Qt::Key_H);  // the key just typed counts
    EXPECT_EQ(g.Inteiro("grupo_id"), 10);
    // Up and Down in the box move the current row, not the text. Going Down then Up twice, the row
    // moves 10, 11, 10, 3.
    QTest::keyClick(d.EditGrupos, Qt::Key_Down);
    EXPECT_EQ(g.Inteiro("grupo_id"), 11);
    EXPECT_EQ(d.EditGrupos->text(), Q("h"));
    QTest::keyClick(d.EditGrupos, Qt::Key_Up);
    QTest::keyClick(d.EditGrupos, Qt::Key_Up);
    EXPECT_EQ(g.Inteiro("grupo_id"), 3);
    EXPECT_EQ(d.DBGrid1->currentIndex().row(), 2) << "the grid follows";

    d.EditGrupos->clear();
    QTest::keyClicks(d.EditGrupos, "Ref");  // own name, not the tree description
    EXPECT_EQ(g.Inteiro("grupo_id"), 3);
    QTest::keyClicks(d.EditGrupos, "x");  // no match: stays
    EXPECT_EQ(g.Inteiro("grupo_id"), 3);
    d.EditGrupos->setText(Q("ág"));
    QTest::keyClick(d.EditGrupos, Qt::Key_End);
    EXPECT_EQ(g.Inteiro("grupo_id"), 11) << "an accented lower case matches the stored capital";

    d.EditEspec->setFocus();
    QTest::keyClicks(d.EditEspec, "z");
    // In specification order 1, 2, 4, 6, the text "z" lands on 6, and Up goes back to 4.
    EXPECT_EQ(d.QEspec().Inteiro("espec_id"), 6);
    QTest::keyClick(d.EditEspec, Qt::Key_Up);
    EXPECT_EQ(d.QEspec().Inteiro("espec_id"), 4);
    // Esc in a search box rejects the dialog.
    QTest::keyClick(d.EditEspec, Qt::Key_Escape);
  });
  EXPECT_EQ(d.result(), QDialog::Rejected);
}

// Samples each row's column 1, 3 pixels inside its right edge at mid-height.
TEST_F(FiltroGrupEsp, LinhaMarcadaPintadaMesmoSelecionada) {
  TFFiltroGrupoEspec d(*sessao);
  suporte::RodarDialogo(d, [](TFFiltroGrupoEspec& d) {
    suporte::F5Em(d.DBGrid2, 1);                                  // unmarked now, and current (selected)
    d.DBGrid2->setCurrentIndex(d.DBGrid2->model()->index(0, 0));  // marked and selected
    QImage imagem = d.DBGrid2->viewport()->grab().toImage();
    auto ponto = [&](int linha) {
      QRect r = d.DBGrid2->visualRect(d.DBGrid2->model()->index(linha, 1));
      return imagem.pixelColor(r.right() - 3, r.center().y()).rgb();
    };
    // Rows 0 and 2 are marked, and row 0 is also current. Both show the marked colour, while the
    // unmarked row 1 does not.
    EXPECT_EQ(ponto(0), QColor(255, 128, 128).rgb());
    EXPECT_EQ(ponto(2), QColor(255, 128, 128).rgb());
    EXPECT_NE(ponto(1), QColor(255, 128, 128).rgb());
  });
}

TEST_F(FiltroGrupEsp, ErroAoLerUmaListaMostraACaixaEAbreSemElaESemAsSeguintes) {
  // With espec dropped, the specification list fails to open and shows one error box naming it.
  // The group list still opens with its 6 rows.
  banco.Executar("DROP TABLE espec");
  {
    TFFiltroGrupoEspec d(*sessao);
    suporte::RodarDialogo(d, [](TFFiltroGrupoEspec& d) {
      EXPECT_EQ(d.QGrupos().NumeroRegistros(), 6u);
      EXPECT_FALSE(d.QEspec().Aberta());
      // F5 and F7 on the closed list change nothing.
      suporte::Tecla(d.DBGrid2, Qt::Key_F5);  // nothing to toggle
      suporte::Tecla(d.DBGrid2, Qt::Key_F7);
      QTest::keyClick(d.DBGrid2, Qt::Key_F3);
    });
    EXPECT_EQ(d.EspecMarcadas(), TIds{});
  }
  ASSERT_EQ(caixas->Mostradas.size(), 1u);
  EXPECT_EQ(caixas->Mostradas[0].Icone, plataforma::TIconeMensagem::Erro);
  EXPECT_NE(caixas->Mostradas[0].Texto.find("espec"), std::string::npos) << caixas->Mostradas[0].Texto;

  caixas->Mostradas.clear();
  // espec is recreated with every column its query uses. That shows it is skipped after the group
  // list fails, not failing on its own, and only one box appears.
  banco.Executar(
      "DROP TABLE grupo; CREATE TABLE espec (espec_id INT, descricao VARCHAR(40), validade DATETIME, apagado CHAR(1))");
  TIds grupos, espec;
  bool negrito = RodarPrincipal(grupos, espec, [](TFFiltroGrupoEspec& d) {
    EXPECT_FALSE(d.QGrupos().Aberta());
    EXPECT_FALSE(d.QEspec().Aberta()) << "the list after the failing one is not read";
    suporte::Tecla(d.DBGrid1, Qt::Key_F5);
    QTest::keyClick(d.DBGrid1, Qt::Key_F3);
  });
  EXPECT_FALSE(negrito);
  EXPECT_EQ(caixas->Mostradas.size(), 1u);
}

// Renaming codigo after the lists are open makes the children query fail. F5 on ALIMENTOS still
// flips its row and shows one error box instead of a question.
TEST_F(FiltroGrupEsp, ErroDaConsultaDosFilhosMostraACaixaEALinhaFicaComANovaMarca) {
  TFFiltroGrupoEspec d(*sessao);
  suporte::RodarDialogo(d, [this](TFFiltroGrupoEspec& d) {
    banco.Executar("ALTER TABLE grupo CHANGE codigo codigo_antigo VARCHAR(150)");
    suporte::F5Em(d.DBGrid1, 0);
    EXPECT_EQ(suporte::Marcas(d.QGrupos()), "NSSSSS");
    QTest::keyClick(d.DBGrid1, Qt::Key_F3);
  });
  ASSERT_EQ(caixas->Mostradas.size(), 1u);
  EXPECT_EQ(caixas->Mostradas[0].Icone, plataforma::TIconeMensagem::Erro);
  EXPECT_EQ(d.GruposMarcados(), (TIds{2, 3, 10, 11, 4})) << "the row's new mark counts";
}

// SqlGruposFilhos pads the id with zeros to seven digits (123 becomes 0000123) and looks for it
// anywhere in codigo. A longer id such as 123456789 goes in unpadded. SqlEspec keeps
// specifications valid from midnight of the given day, or with no validity.
TEST(FiltroGrupEspSql, TextosDasConsultas) {
  EXPECT_EQ(TFFiltroGrupoEspec::SqlGrupos(),
            "Select grupo_id, desc_arvore, descricao, \"S\" as MARCADO, codigo from grupo where apagado = \"N\" "
            "order by desc_arvore");
  EXPECT_EQ(TFFiltroGrupoEspec::SqlEspec("2024-03-05"),
            "Select espec_id, descricao, \"S\" as MARCADO from espec where ((validade >= \"2024-03-05 00:00:00\") or "
            "(validade is null)) and apagado = \"N\" order by descricao");
  EXPECT_EQ(TFFiltroGrupoEspec::SqlGruposFilhos(123),
            "Select\r\n grupo_id\r\nfrom\r\n grupo\r\nwhere\r\n codigo like \"%0000123%\" and\r\n apagado = \"N\"\r\n");
  EXPECT_NE(TFFiltroGrupoEspec::SqlGruposFilhos(123456789).find("\"%123456789%\""), std::string::npos);
}

}  // namespace
